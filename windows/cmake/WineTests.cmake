# CTest tests of the cross-built module: its import and export tables, and the test host run
# under Wine against the native build's answers. Wine runs in a prefix inside the build tree,
# made once by a fixture, with no display and without the Mono and Gecko installers.
find_program(SMEARTRACE_WINE NAMES wine64 wine PATHS /usr/lib/wine)
find_program(SMEARTRACE_WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine)
if(NOT SMEARTRACE_WINE OR NOT SMEARTRACE_WINESERVER)
  message(WARNING "Wine not found: the Windows tests will fail (scripts/setup-deps.sh installs wine64)")
endif()

set(wine_prefix ${CMAKE_BINARY_DIR}/wineprefix)
set(wine_environment
  WINEPREFIX=${wine_prefix}
  WINELOADER=${SMEARTRACE_WINE}
  WINESERVER=${SMEARTRACE_WINESERVER}
  WINEARCH=win64
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=)
set(wine_environment_changes DISPLAY=unset: WAYLAND_DISPLAY=unset:)
set(dir ${CMAKE_CURRENT_SOURCE_DIR}/cmake)

function(smeartrace_wine_environment name)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${wine_environment}" ENVIRONMENT_MODIFICATION "${wine_environment_changes}")
endfunction()

# The module as a file: a 64-bit DLL importing only system DLLs and exporting the two entries.
add_test(NAME windows.module_binary
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DMODULE=$<TARGET_FILE:smeartrace_aex>
                 -DEXPORT_MAP=${PROJECT_SOURCE_DIR}/module/module_exports.map -P ${dir}/check_module_binary.cmake)

# Wine itself: the prefix, and a probe program proving that programs and debug output work.
add_test(NAME windows.wine_prefix
         COMMAND ${CMAKE_COMMAND} -DWINE=${SMEARTRACE_WINE} -DWINESERVER=${SMEARTRACE_WINESERVER}
                 -DPROBE=$<TARGET_FILE:smeartrace_wine_probe> -P ${dir}/make_wine_prefix.cmake)
smeartrace_wine_environment(windows.wine_prefix)
set_tests_properties(windows.wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)

# The native build's answers to the session. Its program lives in the native build tree
# (SMEARTRACE_NATIVE_BUILD_DIR, the release preset's by default), built before this one.
set(native_session ${CMAKE_CURRENT_BINARY_DIR}/native_session.bin)
set(native_session_program ${SMEARTRACE_NATIVE_BUILD_DIR}/windows/smeartrace_native_session)
add_test(NAME windows.native_session COMMAND ${native_session_program} ${native_session})
set_tests_properties(windows.native_session PROPERTIES FIXTURES_SETUP native_session)
if(NOT SMEARTRACE_NATIVE_BUILD_DIR)
  message(WARNING "SMEARTRACE_NATIVE_BUILD_DIR is not set: the comparison with the native build will fail")
endif()

# The module under Wine: resource, every command, renders at all depths against the native build,
# and the two debug strings of each render as Wine's debug channel reports them.
add_test(NAME windows.module_under_wine
         COMMAND ${CMAKE_COMMAND} -DWINE=${SMEARTRACE_WINE} -DPROGRAM=$<TARGET_FILE:smeartrace_windows_test_host>
                 "-DARGS=Z:$<TARGET_FILE:smeartrace_aex>|Z:${SMEARTRACE_PROPERTY_LIST_BIN}|Z:${native_session}|Z:${CMAKE_CURRENT_BINARY_DIR}/expected_debug.txt"
                 -DEXPECTED_DEBUG=${CMAKE_CURRENT_BINARY_DIR}/expected_debug.txt -P ${dir}/run_under_wine.cmake)
smeartrace_wine_environment(windows.module_under_wine)
set_tests_properties(windows.module_under_wine PROPERTIES FIXTURES_REQUIRED "wine;native_session" TIMEOUT 900)

# What the release zip will hold: installed into a scratch folder and checked file by file.
add_test(NAME windows.release_layout
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/release_stage
                 -DMODULE=$<TARGET_FILE:smeartrace_aex> -P ${dir}/check_release_layout.cmake)
