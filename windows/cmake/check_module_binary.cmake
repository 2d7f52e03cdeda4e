# Checks the built module with objdump: a 64-bit PE DLL that imports only DLLs every Windows
# installation has (so no compiler runtime has to travel with it) and that exports exactly the
# entry points its version script lists (the module's two, the OpenFX bundle's three), under their
# plain names.
# Arguments: -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DMODULE=<.aex or .ofx> -DEXPORT_MAP=<version script>
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ExportNames.cmake)
foreach(var OBJDUMP MODULE EXPORT_MAP)
  if(NOT ${var})
    message(FATAL_ERROR "check_module_binary.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}" RESULT_VARIABLE rc OUTPUT_VARIABLE dump ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump could not read ${MODULE}: ${err}")
endif()
# Everything checked comes before the unwind table, which in a large binary is long enough to
# overflow CMake's regular expressions.
string(FIND "${dump}" "\nThe Function Table" unwind_table)
if(unwind_table GREATER 0)
  string(SUBSTRING "${dump}" 0 ${unwind_table} dump)
endif()

set(problems "")
if(NOT dump MATCHES "file format pei-x86-64")
  string(APPEND problems "  not a 64-bit x86 PE file\n")
endif()
if(NOT dump MATCHES "\nCharacteristics [^\n]*\n([^\n]*\n)*[ \t]+DLL\n")
  string(APPEND problems "  not marked as a DLL\n")
endif()

# Windows system DLLs only: the C runtime msvcrt and the core Win32 libraries.
set(system_dlls kernel32.dll msvcrt.dll user32.dll advapi32.dll ntdll.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
list(TRANSFORM imports REPLACE "^DLL Name: " "")
list(TRANSFORM imports STRIP)
if(NOT imports)
  string(APPEND problems "  no import table found\n")
endif()
foreach(dll ${imports})
  string(TOLOWER "${dll}" lower)
  if(NOT lower IN_LIST system_dlls AND NOT lower MATCHES "^api-ms-win-")
    string(APPEND problems "  imports ${dll}, which is not a Windows system DLL\n")
  endif()
endforeach()

# The export name table: lines such as "\t[   0] EffectMain".
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([ \t]+\\[[ 0-9]+\\] [^\n]+\n)*" table "${dump}")
string(REGEX MATCHALL "\n[ \t]+\\[[ 0-9]+\\] [^\n]+" exported "${table}")
list(TRANSFORM exported REPLACE "^\n[ \t]+\\[[ 0-9]+\\] " "")
list(SORT exported)
smeartrace_export_names(${EXPORT_MAP} wanted)
if(NOT exported STREQUAL wanted)
  string(APPEND problems "  exports [${exported}], expected exactly [${wanted}]\n")
endif()

if(problems)
  message(FATAL_ERROR "${MODULE}:\n${problems}")
endif()
message(STATUS "${MODULE}: imports ${imports}; exports ${exported}")
