#!/usr/bin/env bash
# The product's tests. Installs what the tests need beyond the demo's packages (scripts/setup-deps.sh),
# then: the native optimised build and its whole suite (the OpenFX bundle's included); the Windows
# module and OpenFX bundle under Wine (compared with the native build bit for bit) and the Windows
# release zip; last the browser playground in headless Chromium (compared with the native renderer).
#
#   scripts/test.sh          the product's tests
#   scripts/test.sh --full   also the same code under AddressSanitizer and UndefinedBehaviorSanitizer,
#                            renders at once under ThreadSanitizer, every build option on its own,
#                            a bounded run of every fuzz target, the build against the host's
#                            header layout, and a shot rendered on a one-machine Slurm cluster
#                            (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."

full=false
case "${1:-}" in
  "") ;;
  --full) full=true ;;
  *) echo "usage: scripts/test.sh [--full]" >&2; exit 2 ;;
esac

scripts/setup-deps.sh "$@"

# Under --full, a vector instruction set this processor has whose loops the engine's tests did not
# run fails the run (tests/engine/fast_schedule_test.cpp).
$full && export SMEARTRACE_REQUIRE_EVERY_ISA=1

presets=(release)
$full && presets+=(asan)
for preset in "${presets[@]}"; do
  echo "== $preset ==" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
  ctest --preset "$preset" -R '^VectorLoops\.ExercisesEveryInstructionSet' -V | grep -o 'instruction sets exercised.*' >&2
done

if $full; then
  # Reliability: the engine's suite and the module's renders at once under ThreadSanitizer; each
  # build option the README lists, configured and built on its own; every fuzz target for 25 s.
  echo "== tsan ==" >&2
  cmake --preset tsan >/dev/null
  cmake --build --preset tsan
  ctest --preset tsan
  scripts/check-build-options.sh
  scripts/fuzz.sh 25
  # The module, the renderer and the test hosts built against headers laid out as the host
  # publishes them (a stand-in written from our facts), natively and for Windows, and tested.
  scripts/check-host-sdk-build.sh
  # The renderer on a one-machine Slurm cluster: a shot in chunks, an interrupted task, its retry.
  scripts/test-slurm.sh build/release
fi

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
