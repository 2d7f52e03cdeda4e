#!/usr/bin/env bash
# Builds everything and runs every test: the native optimised build, the same code under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows module under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh

for preset in release asan; do
  echo "== $preset ==" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

# The Windows module: cross-built, tested under Wine against the release build's answers (so it
# comes after the native builds), then packed into the release zip.
echo "== windows ==" >&2
cmake --preset windows >/dev/null
cmake --build --preset windows
ctest --preset windows
cpack --preset windows
