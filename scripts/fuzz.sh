#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs every fuzz target for a bounded time: scripts/fuzz.sh [seconds per target, default 25].
# Each target starts from its committed seeds (fuzz/corpus/<target>/) plus what earlier runs
# found (build/fuzz/corpus/<target>/, which grows), with its dictionary when it has one.
# A crash leaves its input in build/fuzz/crashes/ and makes the script fail. The last lines are a
# table of targets, executions, seconds and crashes (also kept in build/fuzz/summary.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# OpenImageIO's own leak on damaged PNGs (see tests/cli/lsan.supp) is not ours to fix.
export LSAN_OPTIONS="suppressions=$PWD/tests/cli/lsan.supp:print_suppressions=0"

targets=(fuzz_svg_path_data fuzz_svg_file fuzz_json_vertices fuzz_image_png fuzz_image_tiff fuzz_image_exr
         fuzz_effect_main fuzz_engine fuzz_ofx_host)
out=build/fuzz
mkdir -p "$out/crashes" "$out/logs"
summary=$(printf '%-20s %12s %8s %8s\n' target executions seconds crashes)
failed=0
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t"
  seeds=()
  [[ -d fuzz/corpus/$t ]] && seeds=("fuzz/corpus/$t")
  dict=()
  [[ -f fuzz/dictionaries/$t.dict ]] && dict=("-dict=fuzz/dictionaries/$t.dict")
  echo "== $t: $seconds s ==" >&2
  status=0
  # -timeout: one input running this long is a hang and counts as a crash.
  "$out/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$out/crashes/$t-" "${dict[@]}" "$out/corpus/$t" "${seeds[@]}" \
    >"$out/logs/$t.log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$t.log" | tail -1)
  crashes=0
  if ((status != 0)); then
    crashes=1
    failed=1
    grep -E 'ERROR|invariant|SUMMARY|Test unit written' "$out/logs/$t.log" >&2 || tail -20 "$out/logs/$t.log" >&2
  fi
  summary+=$(printf '\n%-20s %12s %8s %8s' "$t" "${runs:-?}" "$seconds" "$crashes")
done
printf '%s\n' "$summary" | tee "$out/summary.txt"
exit $failed
