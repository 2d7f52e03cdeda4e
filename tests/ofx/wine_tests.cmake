# The bundle's checks in the windows preset (included by windows/CMakeLists.txt after
# its Wine set-up): our test host built as a Windows program loads Contents/Win64/Smeartrace.ofx and
# compares every shared render case with the Windows module's render in the same process, then
# runs the shared host checks (host_checks.h).
set(ofx_tests ${PROJECT_SOURCE_DIR}/tests/ofx)
add_executable(smeartrace_ofx_wine_check
  ${ofx_tests}/ofx_wine_check.cpp
  ${ofx_tests}/ofx_test_host.cpp
  ${ofx_tests}/bundle_renders.cpp
  ${ofx_tests}/host_checks.cpp
  ${PROJECT_SOURCE_DIR}/tests/host/recording_host.cpp)
target_include_directories(smeartrace_ofx_wine_check PRIVATE ${ofx_tests} ${PROJECT_SOURCE_DIR}/tests/host
                           ${PROJECT_SOURCE_DIR}/tests/module)
target_link_libraries(smeartrace_ofx_wine_check PRIVATE smeartrace_loader smeartrace_engine)
add_dependencies(smeartrace_ofx_wine_check smeartrace_ofx smeartrace_aex)

add_test(NAME windows.ofx_bundle_under_wine
         COMMAND ${SMEARTRACE_WINE} $<TARGET_FILE:smeartrace_ofx_wine_check>
                 Z:$<TARGET_FILE:smeartrace_ofx> Z:$<TARGET_FILE:smeartrace_aex>)
smeartrace_wine_environment(windows.ofx_bundle_under_wine)
set_tests_properties(windows.ofx_bundle_under_wine PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900)

# The Win64 bundle binary as a file: a 64-bit DLL importing only system DLLs and exporting exactly
# the three entry points a host looks up by name.
add_test(NAME windows.ofx_bundle_binary
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DMODULE=$<TARGET_FILE:smeartrace_ofx>
                 -DEXPORT_MAP=${PROJECT_SOURCE_DIR}/ofx/ofx_exports.map
                 -P ${PROJECT_SOURCE_DIR}/windows/cmake/check_module_binary.cmake)
