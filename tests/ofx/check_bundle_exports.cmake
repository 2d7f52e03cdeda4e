# Fails unless the bundle binary's dynamic symbol table defines exactly the three entry points a
# host looks up by name. Run as: cmake -DNM=<nm> -DBINARY=<Smeartrace.ofx> -P check_bundle_exports.cmake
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
if(NOT symbols STREQUAL "OfxGetNumberOfPlugins;OfxGetPlugin;OfxSetHost")
  message(FATAL_ERROR "the bundle defines [${symbols}], expected exactly [OfxGetNumberOfPlugins;OfxGetPlugin;OfxSetHost]")
endif()
message(STATUS "exports: ${symbols}")
