# Fails unless a loadable binary's dynamic symbol table defines exactly the expected entry points
# (the module's two, the OpenFX bundle's three).
# Run as: cmake -DNM=<nm> -DBINARY=<file> "-DEXPECTED=<sym>;<sym>..." -P check_exports.cmake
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
set(expected ${EXPECTED})
list(SORT expected)
if(NOT symbols STREQUAL expected)
  message(FATAL_ERROR "${BINARY} defines [${symbols}], expected exactly [${expected}]")
endif()
message(STATUS "exports: ${symbols}")
