# Every library comes from the system's packages (scripts/install-deps.sh installs them).
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)

# Bullet's own CMake config is broken on Debian; CMake's module is not.
find_package(Bullet REQUIRED)
add_library(cellblock_bullet INTERFACE)
target_include_directories(cellblock_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(cellblock_bullet INTERFACE ${BULLET_LIBRARIES})

# Recast/Detour ships neither a CMake config nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  list(APPEND RECAST_LIBRARIES ${RECAST_${lib}_LIBRARY})
endforeach()
add_library(cellblock_recast INTERFACE)
target_include_directories(cellblock_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR}/recastnavigation)
target_link_libraries(cellblock_recast INTERFACE ${RECAST_LIBRARIES})

if(CELLBLOCK_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(CELLBLOCK_BENCH)
  find_package(benchmark REQUIRED)
endif()
