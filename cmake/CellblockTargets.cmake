# Our own warnings, the same set under g++ and clang; system headers are included as SYSTEM.
add_library(cellblock_warnings INTERFACE)
target_compile_options(cellblock_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough)
# Warnings are errors where CI builds: scripts/test.sh (the g++ build and the clang sanitizer
# build) and scripts/fuzz.sh turn CELLBLOCK_WERROR on. It is off by default because a standard
# build, by a user or a packager, meets compilers, versions and flags that CI has never tried, and
# each of those brings warnings of its own, some of them false: such a build should warn, not fail.
if(CELLBLOCK_WERROR)
  target_compile_options(cellblock_warnings INTERFACE -Werror)
endif()
# g++ 12 at -O3 (the Release build type) reports a false -Wrestrict inside libstdc++'s
# std::string ("accessing 9223372036854775810 or more bytes" in char_traits.h) wherever it inlines
# a `"text" + std::string`. Nothing overlaps; the optimiser loses track of the lengths. It reaches
# files in every layer, so the warning is off for that compiler in that build type rather than
# file by file; the other build types keep it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(cellblock_warnings INTERFACE $<$<CONFIG:Release>:-Wno-restrict>)
endif()

# The sanitizer build (scripts/test.sh --sanitize): AddressSanitizer and UndefinedBehaviorSanitizer
# in every layer, test and program, which all link this target. The fuzz targets need them, so
# CELLBLOCK_FUZZ turns them on too.
add_library(cellblock_sanitize INTERFACE)
if(CELLBLOCK_FUZZ AND NOT CELLBLOCK_SANITIZE)
  message(STATUS "CELLBLOCK_FUZZ: building with the sanitizers (CELLBLOCK_SANITIZE)")
  set(CELLBLOCK_SANITIZE ON)
endif()
if(CELLBLOCK_SANITIZE)
  target_compile_options(cellblock_sanitize INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(cellblock_sanitize INTERFACE -fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14's function check cannot compile our coroutine code ("Cannot represent a difference
    # across sections").
    target_compile_options(cellblock_sanitize INTERFACE -fno-sanitize=function)
  endif()
  # The standard library's bounds checks and the engine's invariant checks, which NDEBUG drops.
  target_compile_definitions(cellblock_sanitize INTERFACE _GLIBCXX_ASSERTIONS CELLBLOCK_ASSERTIONS)
endif()
if(CELLBLOCK_FUZZ)
  # Coverage for the fuzzer in every layer; the fuzz programs add the fuzzer's own main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

set(CELLBLOCK_PCH <nlohmann/json.hpp> <functional> <memory> <string> <vector>)

# A layer: an object library. Component registrations live in static initialisers, which a
# static archive would let the linker drop; object files are always linked whole.
function(cellblock_layer name)
  add_library(${name} OBJECT)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE cellblock_warnings)
  target_link_libraries(${name} PUBLIC cellblock_sanitize)
  if(CELLBLOCK_FUZZ)
    # clang's precompiled headers save a fifth of the sanitizer build; g++'s would surface
    # false array-bounds warnings from the standard headers under -Werror, so that build has none.
    target_precompile_headers(${name} PRIVATE ${CELLBLOCK_PCH})
  endif()
endfunction()

# Links the layers' objects into a program; objects are not passed on transitively, so each
# program names every layer it needs.
function(cellblock_link_layers target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()
