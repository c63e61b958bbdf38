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
endif()
if(CELLBLOCK_SANITIZE)
  target_compile_options(cellblock_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(cellblock_sanitize INTERFACE -fsanitize=address,undefined)
endif()

# Precompiled headers: the standard library headers nearly every file includes, parsed once per
# group of targets compiled alike (both compilers refuse one built with other definitions). The
# JSON header stays out: the few files that read JSON would gain less than every other file loses
# loading a larger header. `cellblock_pch(target HEADERS...)` builds a target's own;
# `cellblock_pch(target FROM owner)` takes the owner's.
set(CELLBLOCK_PCH <algorithm> <array> <cmath> <coroutine> <cstdint> <functional> <map> <memory> <optional>
  <ostream> <span> <sstream> <string> <string_view> <typeindex> <unordered_map> <variant> <vector>)
function(cellblock_pch target)
  cmake_parse_arguments(PCH "" "FROM" "" ${ARGN})
  if(PCH_FROM)
    target_precompile_headers(${target} REUSE_FROM ${PCH_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${PCH_UNPARSED_ARGUMENTS})
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 leaves the standard library's own `#pragma GCC diagnostic` out of a precompiled
    # header, so the three warnings <bits/char_traits.h> turns off around its copies come back as
    # false alarms on every string move.
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
endfunction()

# A layer: an object library. Component registrations live in static initialisers, which a
# static archive would let the linker drop; object files are always linked whole.
function(cellblock_layer name)
  add_library(${name} OBJECT)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE cellblock_warnings)
  target_link_libraries(${name} PUBLIC cellblock_sanitize)
  # The platform layer is compiled with its own definitions; the game layers all alike.
  if(name STREQUAL "platform" OR name STREQUAL "frontend")
    cellblock_pch(${name} ${CELLBLOCK_PCH})
  else()
    cellblock_pch(${name} FROM frontend)
  endif()
endfunction()

# Links the layers' objects into a program; objects are not passed on transitively, so each
# program names every layer it needs.
function(cellblock_link_layers target)
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()
