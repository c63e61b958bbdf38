# Where `cmake --install` puts the program and what it reads, under any prefix: the program in
# bin/, its content in share/cellblock/content. The program finds that folder from its own, so the
# relative way from one to the other is built into it; an installed tree can be moved whole.
include(GNUInstallDirs)
set(CELLBLOCK_INSTALL_CONTENT_DIR ${CMAKE_INSTALL_DATADIR}/cellblock/content)
set(CELLBLOCK_INSTALL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/cellblock)
file(RELATIVE_PATH CELLBLOCK_CONTENT_BESIDE_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_FULL_DATADIR}/cellblock/content)
