#!/usr/bin/env bash
# The exhaustive check of ExpF and PowF (engine/exact_maths.cpp), then the same results on every
# platform:
#  1. exact_maths_proof (release build) compares ExpF on all 2^32 inputs and PowF on every base in
#     [0, 1] for the engine's typical exponents plus 10^8 random pairs against MPFR, the C
#     library's binary64 exp and pow, and llvm-libc's correctly rounded expf and powf (when
#     libllvmlibc-19-dev is installed), and prints a hash of all ExpF results and of a large PowF
#     sample;
#  2. the same program built for Windows runs under Wine, and built for WebAssembly runs under
#     node, with --hash-only: their hashes must equal the native ones.
# Takes a few minutes on two cores. Arguments go to the native program (e.g. --hash-only).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target exact_maths_proof
start=$(date +%s)
native=$(./build/release/tests/engine/exact_maths_proof "$@")
echo "$native"
echo "native: $(($(date +%s) - start)) s"

echo "== the Windows build under Wine ==" >&2
cmake --preset windows >/dev/null
cmake --build --preset windows --target exact_maths_hash
# Wine as the Windows tests run it: Debian keeps the 64-bit loader out of PATH.
wine=$(PATH="$PATH:/usr/lib/wine" command -v wine64 || PATH="$PATH:/usr/lib/wine" command -v wine)
wineserver=$(PATH="$PATH:/usr/lib/wine" command -v wineserver64 || PATH="$PATH:/usr/lib/wine" command -v wineserver)
start=$(date +%s)
windows=$(WINEPREFIX="$PWD/build/windows/wineprefix" WINELOADER="$wine" WINESERVER="$wineserver" WINEARCH=win64 \
          WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY= \
          "$wine" build/windows/windows/exact_maths_hash.exe --hash-only | tr -d '\r')
echo "$windows"
echo "windows: $(($(date +%s) - start)) s"

echo "== the WebAssembly build under node ==" >&2
NODE_PATH=/usr/share/nodejs emcmake cmake --preset wasm >/dev/null
NODE_PATH=/usr/share/nodejs cmake --build --preset wasm --target exact_maths_hash
start=$(date +%s)
wasm=$(node build/wasm/web/exact_maths_hash.js --hash-only)
echo "$wasm"
echo "wasm: $(($(date +%s) - start)) s"

hashes() { grep -E '^(expf|powf) hash: ' <<<"$1"; }
if [[ -z $(hashes "$native") || $(hashes "$native") != $(hashes "$windows") || $(hashes "$native") != $(hashes "$wasm") ]]; then
  echo "FAILED: the builds' hashes differ" >&2
  exit 1
fi
echo "the native, Windows and WebAssembly builds give the same bits"
