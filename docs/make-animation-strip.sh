#!/usr/bin/env bash
# Renders the README's animation strip with the renderer itself: five frames of the demo
# picture, the path's bend and end moving from frame to frame (an .svg file per frame) and Blur
# Amount keyed from 0 to 12, then lays the frames side by side with oiiotool.
# Usage: docs/make-animation-strip.sh [path/to/smeartrace]   (default: build/release/cli/smeartrace)
# Needs oiiotool (Debian: openimageio-tools).
set -euo pipefail
cd "$(dirname "$0")/.."

smeartrace=${1:-build/release/cli/smeartrace}
command -v oiiotool >/dev/null || { echo "needs oiiotool (Debian: apt-get install openimageio-tools)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$smeartrace" demo -o "$work/demo" --quiet
for f in 1 2 3 4 5; do
  cp "$work/demo/before.png" "$work/in.$f.png"
  # The demo's own path, "M 40 300 C 220 -40 420 400 600 60", its first handle and its end
  # swinging up frame by frame.
  printf '<svg xmlns="http://www.w3.org/2000/svg"><path d="M 40 300 C 220 %d 420 400 600 %d"/></svg>\n' \
    $((-40 - 40 * (f - 1))) $((200 - 40 * (f - 1))) > "$work/mask.$f.svg"
done

"$smeartrace" render "$work/in.@.png" -o "$work/out.@.png" --path "$work/mask.@.svg" \
  --blur-amount "0@1,12@5" --samples 48 --quiet

frames=()
for f in 1 2 3 4 5; do frames+=("$work/out.$f.png" --resize 256x144); done
oiiotool "${frames[@]}" --mosaic:pad=4 5x1 -o docs/pictures/animation-strip.png
echo "Strip written to docs/pictures/animation-strip.png"
