#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Safe to run again: it asks apt only for what dpkg does not already report installed.
#   scripts/setup-deps.sh          the build and the product's tests
#   scripts/setup-deps.sh --full   also what only the full tests use (a one-machine Slurm cluster)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libopenimageio-dev libboost-dev libsvgpp-dev libpugixml-dev
  openimageio-tools openexr
  nlohmann-json3-dev libcli11-dev
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 wine
  python3 python3-numpy zip
  emscripten chromium fonts-dejavu-core
  clang libclang-rt-dev
  libmpfr-dev libllvmlibc-19-dev
)
# The render farm test runs a scheduler and its authentication daemon on this machine.
[[ ${1:-} == --full ]] && packages+=(slurm-wlm munge)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# npm comes with some builds of Node.js and is a package of its own in Debian's.
command -v npm >/dev/null || missing+=(npm)
((${#missing[@]} == 0)) && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q >/dev/null
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
