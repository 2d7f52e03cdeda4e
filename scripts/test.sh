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
