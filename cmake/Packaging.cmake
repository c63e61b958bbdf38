# What `cmake --install` installs, and the Debian package CPack makes of it (`cpack -G DEB` in the
# build folder). Only the program and what it reads at run time are installed: the tests, the
# benchmarks and the build's own tools stay in the build folder.
install(TARGETS cellblock RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/ DESTINATION ${CELLBLOCK_INSTALL_CONTENT_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CELLBLOCK_INSTALL_DOC_DIR})
foreach(licence LICENSE LICENSE.md LICENSE.txt COPYING)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${licence})
    install(FILES ${PROJECT_SOURCE_DIR}/${licence} DESTINATION ${CELLBLOCK_INSTALL_DOC_DIR})
  endif()
endforeach()
add_subdirectory(packaging)

set(CPACK_PACKAGE_NAME cellblock)
set(CPACK_PACKAGE_VENDOR "Cellblock")
set(CELLBLOCK_PACKAGE_MAINTAINER "Cellblock developers <cellblock@localhost>" CACHE STRING
  "the Debian package's Maintainer: a name and an address")
set(CPACK_PACKAGE_CONTACT ${CELLBLOCK_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player 3D action game: a prisoner's story told in levels")
set(CPACK_PACKAGE_DESCRIPTION "A prisoner's story told in numbered levels, with dialogues, fist
fights, gunfights, tapping tasks, drives, a shop and a front end; played in a
window, in a terminal or headless, with a bot that plays the whole game through.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the program links, as the packages that hold them, read off the program by
# dpkg-shlibdeps rather than written here: they follow whatever the build linked.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
