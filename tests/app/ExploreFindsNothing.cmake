# Runs the explorer and fails on any finding, except the texts named in TOLERATED (a regular
# expression matched against each finding line), which are still printed: texts whose move onto
# a canvas is under way elsewhere.
#   cmake -DCOMMAND="prog;arg;..." -DTOLERATED=regex -P ExploreFindsNothing.cmake
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE ";" " " shown "${COMMAND}")
message("${out}${err}")
if(NOT rc MATCHES "^[01]$")
  message(FATAL_ERROR "ended with ${rc}: ${shown}")
endif()
# A finding's line holds semicolons of its own: kept apart from the list's while the lines are read.
string(REPLACE ";" "," text "${out}")
string(REPLACE "\n" ";" lines "${text}")
set(failing "")
set(tolerated 0)
foreach(line IN LISTS lines)
  # A finding's first line: "LEVEL: KIND (N of M runs; ...): DETAIL"; its replay lines are indented.
  if(line MATCHES "^(story-[0-9]+|escape-[0-9]+): [a-z ]+ \\([0-9]+ of [0-9]+ run")
    if(NOT "${TOLERATED}" STREQUAL "" AND line MATCHES "${TOLERATED}")
      math(EXPR tolerated "${tolerated} + 1")
    else()
      string(APPEND failing "${line}\n")
    endif()
  endif()
endforeach()
if(NOT failing STREQUAL "")
  message(FATAL_ERROR "findings:\n${failing}")
endif()
if(rc STREQUAL "1" AND tolerated EQUAL 0)
  message(FATAL_ERROR "exit 1 with no finding read: ${shown}")
endif()
message("no finding but ${tolerated} tolerated")
