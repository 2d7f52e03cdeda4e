# The entry points a binary exports, read from its linker version script (module/module_exports.map,
# ofx/ofx_exports.map): the one list of each binary's exports, which the checks of the built native
# and Windows binaries compare with what the binary really exports.
function(smeartrace_export_names map out_var)
  file(READ "${map}" text)
  string(REGEX REPLACE "/\\*([^*]|\\*[^/])*\\*/" "" text "${text}")
  if(NOT text MATCHES "global:([^}]*)local:")
    message(FATAL_ERROR "${map} has no global: ... local: list")
  endif()
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" names "${CMAKE_MATCH_1}")
  list(SORT names)
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()
