#!/usr/bin/env python3
"""The cost of one smeartrace.render call on a 1080p frame beside the engine's own time in the
renderer (`smeartrace render --timings`, the sum of its four engine phases), at each depth, both
with the same engine thread count. What is left over is the module's share: checks, the copy
into the engine's layout, the hidden-colour rule, the unchanged-pixel hand-back.

  PYTHONPATH=build/release/python /usr/bin/python3 bench/python_call.py [renderer] [threads]

renderer defaults to build/release/cli/smeartrace, threads to 2. Prints the best of five runs of
each (the renderer's figure from its own --timings line), and what the call costs around the
engine: the call's time less its own engine phases (its timings= dict), in the same call, so a
busy machine moves both alike."""

import os
import re
import subprocess
import sys
import tempfile
import time

import numpy as np
import OpenImageIO as oiio
import smeartrace

RENDERER = sys.argv[1] if len(sys.argv) > 1 else "build/release/cli/smeartrace"
THREADS = int(sys.argv[2]) if len(sys.argv) > 2 else 2
HEIGHT, WIDTH = 1080, 1920
PATH = "M 100 900 C 500 100 1400 100 1820 800"
RUNS = 5


def plate(dtype):
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH]
    unit = np.stack([x / WIDTH, y / HEIGHT, ((x + y) % 64) / 63, np.ones_like(x, dtype=float)], axis=-1)
    full = {np.uint8: 255, np.uint16: 65535, np.float32: 1.0}[dtype]
    return (np.round(unit * full) if dtype != np.float32 else unit * full).astype(dtype)


def engine_seconds(image, folder):
    name = os.path.join(folder, "in.png" if image.dtype != np.float32 else "in.tif")
    spec = oiio.ImageSpec(WIDTH, HEIGHT, 4, {np.dtype(np.uint8): oiio.UINT8, np.dtype(np.uint16): oiio.UINT16,
                                             np.dtype(np.float32): oiio.FLOAT}[image.dtype])
    spec.attribute("oiio:UnassociatedAlpha", 1)
    out = oiio.ImageOutput.create(name)
    out.open(name, spec)
    out.write_image(image)
    out.close()
    best = None
    for _ in range(RUNS):
        result = subprocess.run([RENDERER, "--quiet", "render", name, "-o", os.path.join(folder, "out" + name[-4:]),
                                 "--path", PATH, "--threads", str(THREADS), "--timings"],
                                capture_output=True, text=True, check=True)
        line = [l for l in result.stderr.splitlines() if l.startswith("timings:")][0]
        phases = sum(float(s) for s in re.findall(r"(?:tessellation|field|smoothing|blur) ([0-9.]+) s", line))
        best = phases if best is None else min(best, phases)
    return best


def call_seconds(image):
    """The best of RUNS calls, and that call's time less its engine phases."""
    best = None
    for _ in range(RUNS):
        phases = {}
        start = time.perf_counter()
        smeartrace.render(image, PATH, threads=THREADS, timings=phases)
        elapsed = time.perf_counter() - start
        if best is None or elapsed < best[0]:
            best = (elapsed, elapsed - sum(phases.values()))
    return best


def main():
    print(f"1920 x 1080 RGBA, default controls, {THREADS} engine threads, best of {RUNS}")
    print("| depth | smeartrace.render | renderer's engine phases | the call around the engine |")
    print("|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        for dtype in (np.uint8, np.uint16, np.float32):
            image = plate(dtype)
            engine = engine_seconds(image, folder)
            call, around = call_seconds(image)
            print(f"| {np.dtype(dtype).name} | {call:.3f} s | {engine:.3f} s | {around:.3f} s "
                  f"({around / call * 100:.1f}% of the call) |")


if __name__ == "__main__":
    main()
