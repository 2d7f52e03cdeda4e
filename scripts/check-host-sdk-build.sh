#!/usr/bin/env bash
# Builds against host headers laid out as the host's SDK publishes them: the stand-in folder
# tests/host_sdk_standin (written from our facts file, with the published names, types and
# platform branches, and no text of the SDK's), natively through the Linux bridge and for
# Windows, then runs the tests of what it built. Only the targets the switch concerns are built:
# the module, the renderer, the test hosts and their tests.
#   scripts/check-host-sdk-build.sh   (after the release preset has been built)
# Point SMEARTRACE_HOST_SDK at a real SDK's Examples folder to run the same check against it.
set -euo pipefail
cd "$(dirname "$0")/.."

sdk=${SMEARTRACE_HOST_SDK:-$PWD/tests/host_sdk_standin}
common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSMEARTRACE_WARNINGS_AS_ERRORS=ON
        -DSMEARTRACE_BUILD_BENCH=OFF -DSMEARTRACE_HOST_SDK_DIR="$sdk")

echo "== host headers: native ==" >&2
# The reference pictures: the release build's renderer with our own declarations.
rm -rf build/release/demo
build/release/cli/smeartrace demo --output build/release/demo >/dev/null
native=build/host-sdk
cmake -S . -B "$native" "${common[@]}" >/dev/null
cmake --build "$native" --target smeartrace_module smeartrace_cli smeartrace_property_list_files \
  module_tests raw_host_tests smeartrace_native_session
# The module's tests (a recording host), the host that knows only the measured layout, the
# scripted session of the Windows comparison, and the renderer's demo, which must come out byte
# for byte as the release build's (built with our own declarations).
"$native/tests/module/module_tests" --gtest_brief=1
"$native/tests/abi/raw_host_tests" --gtest_brief=1
"$native/windows/smeartrace_native_session" "$native/native_session.bin"
rm -rf "$native/demo"
"$native/cli/smeartrace" demo --output "$native/demo" >/dev/null
for picture in after.png defaults.png field.png; do
  cmp "$native/demo/$picture" build/release/demo/$picture
done

echo "== host headers: Windows ==" >&2
windows=build/host-sdk-windows
cmake -S . -B "$windows" "${common[@]}" --toolchain cmake/mingw-w64-x86_64.cmake \
  -DSMEARTRACE_BUILD_CLI=OFF -DSMEARTRACE_NATIVE_BUILD_DIR="$PWD/$native" >/dev/null
cmake --build "$windows" --target smeartrace_aex smeartrace_windows_test_host smeartrace_wine_probe
ctest --test-dir "$windows" --output-on-failure --no-tests=error \
  -R '^windows\.(module_binary|wine_prefix|native_session|module_under_wine)$'
