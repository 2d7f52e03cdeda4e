#!/usr/bin/env bash
# Every build option the README lists, switched on its own from the defaults, configures. Building
# them again would prove nothing more: the options choose folders and flags, never code, and the
# presets build each choice in full (release: the benchmarks; asan, tsan and fuzz: the sanitizers
# and the fuzz targets; tsan and windows: everything without the renderer; wasm: without the
# tests).
set -euo pipefail
cd "$(dirname "$0")/.."

configure() {  # name, then -D settings
  local name=$1
  shift
  echo "== option: $name ==" >&2
  cmake -S . -B "build/options/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

configure defaults
configure tests-off -DSMEARTRACE_BUILD_TESTS=OFF -DSMEARTRACE_WARNINGS_AS_ERRORS=ON
configure cli-off -DSMEARTRACE_BUILD_CLI=OFF -DSMEARTRACE_WARNINGS_AS_ERRORS=ON
configure bench-on -DSMEARTRACE_BUILD_BENCH=ON
configure python-off -DSMEARTRACE_BUILD_PYTHON=OFF
configure sanitize -DSMEARTRACE_SANITIZE=ON
configure sanitize-thread -DSMEARTRACE_SANITIZE_THREAD=ON
configure fuzz -DSMEARTRACE_BUILD_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
configure warnings-as-errors -DSMEARTRACE_WARNINGS_AS_ERRORS=ON

# The host's SDK is not here: a folder without its headers must be refused with a clear message.
echo "== option: host-sdk-dir (a folder without the headers) ==" >&2
if sdk_out=$(cmake -S . -B build/options/host-sdk -G Ninja -DSMEARTRACE_HOST_SDK_DIR="$PWD/docs" 2>&1); then
  echo "SMEARTRACE_HOST_SDK_DIR pointing at a folder without the host's headers was accepted" >&2
  exit 1
fi
grep -q "no Headers/AE_Effect.h" <<<"$sdk_out"
