#!/usr/bin/python3
"""Runs the engine benchmarks and prints, for every case measured both ways in the same run, the
literal reference's time, the fast schedule's time and their ratio, with the heap each adds.

  bench/ratios.py [--small] [BENCH_BINARY] [-- extra Google Benchmark flags]

Times are wall-clock medians of the repetitions (Google Benchmark's real time). A second table
holds the blur pass's gathered samples per second beside this machine's gather rate for the same
access pattern (the gather/ cases), in L2 and from a whole frame, and the fraction of each it reaches."""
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
    gather = {}
    for b in report["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        if b["run_name"].startswith("gather/"):
            gather[b["run_name"].split("/real_time")[0]] = b["samples_per_s"]
            continue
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

    if not gather:
        return
    print()
    print("machine gather rate for the blur's access pattern (Msamples/s):")
    for name, rate in gather.items():
        print(f"  {name:43} {rate / 1e6:10.1f}")
    # The limit for the blur at all threads: the gather cases with the most threads.
    most = max(int(n.rsplit("threads", 1)[1]) for n in gather)
    # The better of gathers and row loads is what the pattern allows.
    limit = lambda where: max((r for n, r in gather.items() if n.startswith(f"gather/{where}")
                               and n.endswith(f"threads{most}")), default=None)
    l2, frame = limit("l2"), limit("frame")
    print(f"{'blur case (fast)':45} {'Msamples/s':>11} {'of L2 rate':>11} {'of frame rate':>14}")
    for case, pair in runs.items():
        fast = pair.get("fast")
        if not case.startswith("blur/") or not fast or "samples_per_s" not in fast:
            continue
        rate = fast["samples_per_s"]
        frac = lambda limit: f"{rate / limit:10.0%}" if limit else "-"
        print(f"{case:45} {rate / 1e6:11.1f} {frac(l2):>11} {frac(frame):>14}")


if __name__ == "__main__":
    main()
