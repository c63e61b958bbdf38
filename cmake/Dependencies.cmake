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

# The window: SDL2, OpenGL 3.3 through libepoxy, Dear ImGui (whose Debian build carries its SDL2
# and OpenGL 3 back ends and FreeType font builder; FreeType itself) and stb_image_write. Without them `cellblock` plays in the terminal only.
option(CELLBLOCK_WINDOW "Build the window front end (SDL2, OpenGL, Dear ImGui)" ON)
if(CELLBLOCK_WINDOW)
  find_package(PkgConfig REQUIRED)
  find_package(SDL2 CONFIG REQUIRED)
  pkg_check_modules(CELLBLOCK_GUI REQUIRED IMPORTED_TARGET imgui epoxy freetype2)
  add_library(cellblock_gui INTERFACE)
  target_link_libraries(cellblock_gui INTERFACE SDL2::SDL2 PkgConfig::CELLBLOCK_GUI)
  # The system's headers are not held to our warnings.
  get_target_property(gui_includes PkgConfig::CELLBLOCK_GUI INTERFACE_INCLUDE_DIRECTORIES)
  target_include_directories(cellblock_gui SYSTEM INTERFACE ${gui_includes})
endif()

if(CELLBLOCK_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(CELLBLOCK_BENCH)
  find_package(benchmark REQUIRED)
endif()
