#!/usr/bin/python3
"""Runs the engine benchmarks and prints, for every case measured both ways in the same run, the
literal reference's time, the fast schedule's time and their ratio, with the heap each adds.

  bench/ratios.py [--small] [BENCH_BINARY] [-- extra Google Benchmark flags]

Times are wall-clock medians of the repetitions (Google Benchmark's real time)."""
import json
import subprocess
import sys


def main():
    args = sys.argv[1:]
    extra = []
    if "--" in args:
        extra = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    small = "--small" in args
    args = [a for a in args if a != "--small"]
    binary = args[0] if args else "build/release/bench/engine_bench"
    command = [binary, "--benchmark_format=json"] + (["--small"] if small else []) + extra
    print("$ " + " ".join(command), flush=True)
    report = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)

    runs = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].split("/process_time")[0]
        schedule = name.rsplit("/", 1)[1]
        case = name.rsplit("/", 1)[0]
        runs.setdefault(case, {})[schedule] = b

    print(f"{'case':45} {'reference':>12} {'fast':>10} {'ratio':>8} {'extra B/px ref':>15} {'extra B/px fast':>16}")
    for case, pair in runs.items():
        fast = pair.get("fast")
        ref = pair.get("reference")
        if not fast:
            continue
        f_ms = fast["real_time"]
        r_ms = ref["real_time"] if ref else None
        ratio = f"{r_ms / f_ms:7.1f}x" if ref else "       -"
        mem = lambda b: f"{b['extra_bytes_per_px']:.2f}" if b and "extra_bytes_per_px" in b else "-"
        ref_text = f"{r_ms:10.1f}ms" if ref else f"{'-':>12}"
        print(f"{case:45} {ref_text} {f_ms:8.1f}ms {ratio} {mem(ref):>15} {mem(fast):>16}")


if __name__ == "__main__":
    main()
