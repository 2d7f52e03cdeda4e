#!/usr/bin/env bash
# Times the phases of one 8K frame (7680x4320, an 8-bit PNG plate rendered into an EXR at the
# default controls) with `smeartrace render --timings`: reading, the engine's phases and writing,
# each the median of RUNS runs, for the default EXR output and for each compression named after
# RUNS. The goal it checks: the write takes no longer than the render (the engine's phases).
# Usage: [SMEARTRACE=path/to/smeartrace] [PLATE8K=plate.png] bench/scripts/time_writes.sh [RUNS [COMPRESSION...]]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-3}
shift || true
[[ -n ${SMEARTRACE:-} || -x build/release/cli/smeartrace ]] || { cmake --preset release >/dev/null && cmake --build --preset release --target smeartrace_cli; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# PLATE8K=file reuses a plate made before (making one takes a while).
if [[ -n ${PLATE8K:-} ]]; then cp "$PLATE8K" "$work/plate8k.png"; else /usr/bin/python3 bench/scripts/make_plate.py "$work/plate8k.png" 7680 4320; fi
smear=${SMEARTRACE:-$PWD/build/release/cli/smeartrace}  # another build to compare: SMEARTRACE=path
cd "$work"

measure() {  # label, extra options...
  local label=$1
  shift
  for ((i = 0; i < runs; ++i)); do
    "$smear" render plate8k.png -o out.exr --path 'M 768 2160 L 6912 2160' -q --timings "$@" 2>&1 | grep '^timings:'
  done | /usr/bin/python3 -c '
import re, statistics, sys
label = sys.argv[1]
runs = [dict((k, float(v)) for k, v in re.findall(r"(\w+) ([0-9.]+) s", line)) for line in sys.stdin]
med = {k: statistics.median(r[k] for r in runs) for k in runs[0]}
render = sum(v for k, v in med.items() if k not in ("read", "write"))
read, write = med["read"], med["write"]
print(f"{label}: read {read:.2f} s, render {render:.2f} s, write {write:.2f} s "
      f"(write/render {write / render:.2f}), medians of {len(runs)}")
' "$label"
  ls -l out.exr | awk '{printf "  file: %.1f MB\n", $5 / 1048576}'
}

measure "default (half, zip)"
for method in "$@"; do measure "--compression $method" --compression "$method"; done
