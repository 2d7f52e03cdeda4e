#!/usr/bin/env bash
# Renders the README's pictures with the renderer itself: the built-in demo (before, after at
# the demo's settings, the same at the default controls, direction field) and three looks from
# the same picture and path; and the OpenFX plug-in's path editor over the demo picture.
# Usage: docs/make-pictures.sh [path/to/smeartrace]   (default: build/release/cli/smeartrace)
set -euo pipefail
cd "$(dirname "$0")/.."

smeartrace=${1:-build/release/cli/smeartrace}
out=docs/pictures
path="M 40 300 C 220 -40 420 400 600 60"  # the demo's own path

"$smeartrace" demo -o "$out" --quiet
"$smeartrace" render "$out/before.png" -o "$out/gentle.png" --path "$path" --blur-amount 8 --quiet
"$smeartrace" render "$out/before.png" -o "$out/bidirectional.png" --path "$path" --blur-amount 8 \
  --bidirectional --quiet
"$smeartrace" render "$out/before.png" -o "$out/ramp.png" --path "$path" --blur-amount 12 \
  --start-blur 0 --end-blur 100 --quiet
# The OpenFX plug-in's path editor over the demo picture, and the primitives the picture test holds
# it to.
"${OVERLAY_PICTURE:-build/release/tests/ofx/ofx_overlay_picture}" "$out/ofx-overlay.png" "$out/ofx-overlay.txt"
echo "Pictures written to $out/"
