# Runs the game on the stub backend (cmake -DGAME=... [-DEMULATOR=...] -P stub_backend_test.cmake):
# it must end by itself with status 1, print nothing on standard output and on standard error only
# the one line that says the window cannot be opened and why (under an emulator, Wine, the line
# among whatever Wine itself may say).
execute_process(
  COMMAND ${EMULATOR} ${GAME}
  INPUT_FILE /dev/null
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  TIMEOUT 60)
set(expected "Kribbelnest: cannot open the game window: this system has no window backend yet \\(stub\\)\r?\n")
if(NOT EMULATOR)
  set(expected "^${expected}$")
endif()
if(NOT status STREQUAL "1")
  message(FATAL_ERROR "status ${status}, not 1\nstandard error:\n${errors}")
endif()
if(NOT output STREQUAL "")
  message(FATAL_ERROR "standard output not empty:\n${output}")
endif()
if(NOT errors MATCHES "${expected}")
  message(FATAL_ERROR "standard error is not the one line expected:\n${errors}")
endif()
message(STATUS "the stub game ended with status 1: ${errors}")
