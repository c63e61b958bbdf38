# Runs one command that must be refused: it ends (within TIMEOUT seconds), exits with the status
# of unusable input (2, whoever refused it: the program or its command-line library), and says
# EXPECTED (a regular expression) on its output or error stream.
#   cmake -DCOMMAND="prog;arg;..." -DEXPECTED=regex -P ExpectRefused.cmake
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
string(REPLACE ";" " " shown "${COMMAND}")
if(rc STREQUAL "0")
  message(FATAL_ERROR "accepted: ${shown}\n${out}${err}")
endif()
if(NOT rc MATCHES "^[0-9]+$")
  message(FATAL_ERROR "did not end by itself (${rc}): ${shown}\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECTED}")
  message(FATAL_ERROR "refused without saying \"${EXPECTED}\": ${shown}\n${out}${err}")
endif()
if(NOT rc STREQUAL "2")
  message(FATAL_ERROR "refused with exit status ${rc}, not 2 (unusable input): ${shown}\n${out}${err}")
endif()
