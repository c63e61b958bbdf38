# Warnings are errors in our own code; system headers are included as SYSTEM.
add_library(cellblock_warnings INTERFACE)
target_compile_options(cellblock_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Werror)

add_library(cellblock_sanitize INTERFACE)
if(CELLBLOCK_SANITIZE)
  target_compile_options(cellblock_sanitize INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(cellblock_sanitize INTERFACE -fsanitize=address,undefined)
endif()

# A game layer: a static library whose component registrations live in static initialisers,
# so whatever links it takes the whole archive.
function(cellblock_layer name)
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE cellblock_warnings)
  target_link_libraries(${name} PUBLIC cellblock_sanitize)
endfunction()

# Links layers whole, so that no registration is dropped by the linker.
function(cellblock_link_layers target)
  foreach(layer ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${layer}>")
  endforeach()
endfunction()
