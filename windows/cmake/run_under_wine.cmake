# Runs one cross-built test program under Wine with WINEDEBUG=+debugstr and checks what the
# program sent to OutputDebugStringA against the list of lines the program says it expects.
# Arguments: -DWINE=<wine64 loader> -DPROGRAM=<.exe> -DARGS=<arguments, |-separated>
#            -DEXPECTED_DEBUG=<file the program writes: one quoted debug string per line, in order>
# The rest of the environment (WINEPREFIX, WINEDLLOVERRIDES) comes from the CTest test.
cmake_minimum_required(VERSION 3.25)
foreach(var WINE PROGRAM EXPECTED_DEBUG)
  if(NOT ${var})
    message(FATAL_ERROR "run_under_wine.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE "${EXPECTED_DEBUG}")
set(ENV{WINEDEBUG} "-all,+debugstr")
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND "${WINE}" "${PROGRAM}" ${args}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 900)

# Wine writes each debug string as: <thread>:warn:debugstr:OutputDebugStringA "<escaped text>"
string(REGEX MATCHALL "OutputDebugStringA \"[^\n]*\"\n" captured "${err}")
list(TRANSFORM captured REPLACE "^OutputDebugStringA (\"[^\n]*\")\n$" "\\1")
string(REGEX REPLACE "[^\n]*:debugstr:OutputDebugStringA [^\n]*\n" "" other_err "${err}")

message("${out}")
if(other_err)
  message("stderr:\n${other_err}")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed under Wine: ${rc}")
endif()

if(NOT EXISTS "${EXPECTED_DEBUG}")
  message(FATAL_ERROR "${PROGRAM} wrote no list of expected debug strings (${EXPECTED_DEBUG})")
endif()
file(STRINGS "${EXPECTED_DEBUG}" expected)
list(LENGTH expected n_expected)
list(LENGTH captured n_captured)
set(i 0)
while(i LESS n_expected AND i LESS n_captured)
  list(GET expected ${i} e)
  list(GET captured ${i} c)
  if(NOT e STREQUAL c)
    message(FATAL_ERROR "Debug string ${i}: expected ${e}, got ${c}")
  endif()
  math(EXPR i "${i} + 1")
endwhile()
if(NOT n_expected EQUAL n_captured)
  message(FATAL_ERROR "Expected ${n_expected} debug strings, Wine captured ${n_captured}")
endif()
message(STATUS "All ${n_captured} debug strings arrived in order")
