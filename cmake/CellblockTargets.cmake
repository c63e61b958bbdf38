# Warnings are errors in our own code; system headers are included as SYSTEM.
add_library(cellblock_warnings INTERFACE)
target_compile_options(cellblock_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough)
# The fuzz build uses another compiler, whose extra warnings should not stop a fuzzing run.
if(NOT CELLBLOCK_FUZZ)
  target_compile_options(cellblock_warnings INTERFACE -Werror)
endif()

add_library(cellblock_sanitize INTERFACE)
if(CELLBLOCK_FUZZ)
  # Coverage for the fuzzer in every layer; the fuzz programs add the fuzzer's own main.
  # (the function check trips a clang 14 bug in coroutine code: "Cannot represent a difference
  # across sections")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function)
  add_link_options(-fsanitize=address,undefined)
  # The standard library's bounds checks and the engine's invariant checks, which NDEBUG drops.
  add_compile_definitions(_GLIBCXX_ASSERTIONS CELLBLOCK_ASSERTIONS)
endif()
if(CELLBLOCK_SANITIZE)
  target_compile_options(cellblock_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(cellblock_sanitize INTERFACE -fsanitize=address,undefined)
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
