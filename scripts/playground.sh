#!/usr/bin/env bash
# Builds the browser playground (the engine compiled to WebAssembly, and the page under web/) and
# serves it on a local port: scripts/playground.sh [PORT], 8000 by default. Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh
export NODE_PATH=/usr/share/nodejs  # Debian's emscripten finds its JavaScript packages there
emcmake cmake --preset wasm >/dev/null
cmake --build --preset wasm

port=${1:-8000}
echo "The playground is at http://127.0.0.1:$port/ (Ctrl-C stops the server)" >&2
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/wasm/site
