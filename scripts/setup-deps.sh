#!/usr/bin/env bash
# Installs the Debian packages a build needs, when any is missing, in two steps: `demo` is what
# scripts/demo.sh needs to configure the native build and make the renderer and the module; with
# no argument, also everything the tests use (Wine, mingw-w64, emscripten, Chromium, npm, ...).
# Safe to run again: it asks apt only for what dpkg does not already report installed.
#   scripts/setup-deps.sh          the build and the product's tests
#   scripts/setup-deps.sh --full   also what only the full tests use (a one-machine Slurm cluster)
set -euo pipefail

case "${1:-}" in
  "") step=all ;;
  --full) step=full ;;
  demo) step=demo ;;
  *) echo "usage: scripts/setup-deps.sh [demo|--full]" >&2; exit 2 ;;
esac

# The compilers and build tools; the image library and the renderer's libraries (OpenImageIO,
# SVG++ with Boost and pugixml, nlohmann-json, CLI11). demo.sh configures the release preset with
# its tests and benchmarks off, so GoogleTest, Google Benchmark and MPFR wait for the second step.
demo_packages=(
  build-essential cmake ninja-build pkg-config
  libopenimageio-dev libboost-dev libsvgpp-dev libpugixml-dev
  nlohmann-json3-dev libcli11-dev
)
# What the tests, the Windows cross build, the release zip, the playground and the fuzz targets add.
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  openimageio-tools openexr
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 wine
  python3 python3-dev python3-numpy python3-pybind11 python3-openimageio zip
  emscripten chromium fonts-dejavu-core
  clang libclang-rt-dev
  libmpfr-dev libllvmlibc-19-dev
)
# The render farm test (full tests only) runs a scheduler and its authentication daemon here.
full_packages=(slurm-wlm munge)

packages=("${demo_packages[@]}")
[[ $step != demo ]] && packages+=("${test_packages[@]}")
[[ $step == full ]] && packages+=("${full_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# npm (for Playwright) comes with some builds of Node.js and is a package of its own in Debian's.
[[ $step != demo ]] && ! command -v npm >/dev/null && missing+=(npm)
((${#missing[@]} == 0)) && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q >/dev/null
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
