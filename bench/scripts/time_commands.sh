#!/usr/bin/env bash
# Times whole commands on one 1920x1080 8-bit PNG, each run start to exit, with hyperfine:
#  - `smeartrace render` at the default controls beside `oiiotool` copying the same PNG;
#  - a 50-pixel straight smear by `smeartrace render` beside ImageMagick's -motion-blur and GEGL's
#    motion-blur-linear of the same length.
# Installs hyperfine, OpenImageIO's tools, ImageMagick and GEGL from Debian when missing, and builds
# the renderer when it is not built. Usage: bench/scripts/time_commands.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-5}

need=()
for p in hyperfine openimageio-tools imagemagick gegl python3-numpy; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if ((${#need[@]})); then
  sudo=(); [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null
fi
[[ -x build/release/cli/smeartrace ]] || { cmake --preset release >/dev/null && cmake --build --preset release --target smeartrace_cli; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 bench/scripts/make_plate.py "$work/plate.png" 1920 1080
smear="$PWD/build/release/cli/smeartrace"
cd "$work"

echo "== the effect at the default controls beside a plain copy of the file"
hyperfine --runs "$runs" --warmup 1 -N \
  "$smear render plate.png -o smeared.png --path 'M 192 540 L 1728 540' -q" \
  "oiiotool plate.png -o copy.png"

echo "== a 50-pixel straight smear three ways"
hyperfine --runs "$runs" --warmup 1 -N \
  "$smear render plate.png -o smeartrace.png --path 'M 0 540 L 1920 540' --blur-amount 10 --taper 0 --smoothness 0 -q" \
  "/usr/bin/convert plate.png -motion-blur 50x16.7+0 magick.png" \
  "gegl plate.png -o gegl.png -- gegl:motion-blur-linear length=50 angle=0"
