# Creates the Wine prefix the Windows tests run in (once per build tree), then proves that a
# cross-built console program runs in it and that its debug output reaches Wine's debug channel.
# Arguments: -DWINE=<wine64 loader> -DWINESERVER=<wineserver> -DPROBE=<probe .exe>
# The environment (WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES) comes from the CTest test.
cmake_minimum_required(VERSION 3.25)
foreach(var WINE WINESERVER PROBE)
  if(NOT ${var})
    message(FATAL_ERROR "make_wine_prefix.cmake needs -D${var}=...")
  endif()
endforeach()

if(NOT EXISTS "$ENV{WINEPREFIX}/system.reg")
  message(STATUS "Creating the Wine prefix $ENV{WINEPREFIX} (first run takes a while)")
  execute_process(COMMAND "${WINE}" wineboot.exe --init
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
  # wineboot hands work to background processes; the prefix is complete once the server is idle.
  execute_process(COMMAND "${WINESERVER}" --wait TIMEOUT 240)
  if(NOT rc EQUAL 0 OR NOT EXISTS "$ENV{WINEPREFIX}/system.reg")
    message(FATAL_ERROR "wineboot failed (${rc}):\n${out}\n${err}")
  endif()
endif()

set(ENV{WINEDEBUG} "-all,+debugstr")
execute_process(COMMAND "${WINE}" "${PROBE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT out MATCHES "probe ran" OR NOT err MATCHES "OutputDebugStringA \"wine probe\\\\n\"")
  message(FATAL_ERROR "The probe program did not run cleanly under Wine (exit ${rc}).\n"
                      "stdout:\n${out}\nstderr:\n${err}")
endif()
message(STATUS "Wine runs cross-built programs and reports their debug output")
