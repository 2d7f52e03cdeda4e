#!/usr/bin/env bash
# Builds the renderer and runs its built-in demo, writing before and after pictures to out/demo.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target smeartrace_cli
build/release/cli/smeartrace demo -o out/demo "$@"
