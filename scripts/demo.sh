#!/usr/bin/env bash
# Installs what the demo needs (compilers, OpenImageIO, the renderer's libraries), builds the
# renderer and the module only, and runs the renderer's built-in demo into out/demo: before and
# after pictures, the same at the default controls, and a picture of the direction field.
# scripts/test.sh installs the rest and builds everything else in the same build tree.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-deps.sh demo
# Tests, benchmarks and the Python module off: they need packages the demo does not (test.sh's configure turns them
# back on, since the release preset names both).
cmake --preset release -DSMEARTRACE_BUILD_TESTS=OFF -DSMEARTRACE_BUILD_BENCH=OFF -DSMEARTRACE_BUILD_PYTHON=OFF >/dev/null
cmake --build --preset release --target smeartrace_cli
build/release/cli/smeartrace demo -o out/demo "$@"
