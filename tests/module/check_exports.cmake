# Fails unless the module's dynamic symbol table defines exactly the two entry points.
# Run as: cmake -DNM=<nm> -DMODULE=<module file> -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}: ${errors}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(symbols)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" symbol "${line}")
  list(APPEND symbols ${symbol})
endforeach()
list(SORT symbols)
if(NOT symbols STREQUAL "EffectMain;PluginDataEntryFunction")
  message(FATAL_ERROR "the module defines [${symbols}], expected exactly [EffectMain;PluginDataEntryFunction]")
endif()
message(STATUS "exports: ${symbols}")
