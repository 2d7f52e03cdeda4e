# Fails unless a loadable binary's dynamic symbol table defines exactly the entry points its
# version script lists (the module's two, the OpenFX bundle's three).
# Run as: cmake -DNM=<nm> -DBINARY=<file> -DEXPORT_MAP=<version script> -P check_exports.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ExportNames.cmake)
execute_process(COMMAND ${NM} -D --defined-only ${BINARY}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${BINARY}: ${errors}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(symbols)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" symbol "${line}")
  list(APPEND symbols ${symbol})
endforeach()
list(SORT symbols)
smeartrace_export_names(${EXPORT_MAP} expected)
if(NOT symbols STREQUAL expected)
  message(FATAL_ERROR "${BINARY} defines [${symbols}], expected exactly [${expected}]")
endif()
message(STATUS "exports: ${symbols}")
