#!/usr/bin/env bash
# Builds everything and runs every test: the native optimised build, the same code under
# AddressSanitizer and UndefinedBehaviorSanitizer, the Windows module under Wine, and the browser
# playground in headless Chromium.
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

# The browser playground: the engine in WebAssembly, its page driven in headless Chromium by
# Playwright and compared with the release build's renderer (so it comes after that build).
echo "== playground ==" >&2
NODE_PATH=/usr/share/nodejs emcmake cmake --preset wasm >/dev/null
NODE_PATH=/usr/share/nodejs cmake --build --preset wasm
(cd web && npm ci --no-audit --no-fund --loglevel=error && node --test tests/playground.test.mjs)
