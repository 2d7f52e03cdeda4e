#!/usr/bin/env python3
"""Prints the table of smeartrace.render against `smeartrace render` that the equality tests
check: for each depth, layout and control set, how many pixels (and channel values) differ.

  PYTHONPATH=build/release/python SMEARTRACE_RENDERER=build/release/cli/smeartrace \\
      /usr/bin/python3 tests/python/equality_table.py"""

import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import smeartrace  # noqa: E402
from fixtures import PATH, premultiplied_plate, straight_plate  # noqa: E402
from renderer_files import bits, render_with_program  # noqa: E402
from test_renderer_equality import CONTROL_SETS  # noqa: E402

LAYOUTS = {
    "RGBA straight": (lambda d: straight_plate(d, 4), {}),
    "RGB": (lambda d: straight_plate(d, 3), {}),
    "RGBA premultiplied": (premultiplied_plate, {"premultiplied": True}),
    "RGBA, hidden colour kept": (lambda d: straight_plate(d, 4), {"keep_hidden_colour": True}),
}

print("| depth | layout | controls | pixels differing | largest difference |")
print("|---|---|---|---|---|")
for dtype in (np.uint8, np.uint16, np.float32):
    for layout, (make, flags) in LAYOUTS.items():
        for name, controls in CONTROL_SETS.items():
            plate = make(dtype)
            extra = ["--keep-hidden-colour"] if flags.get("keep_hidden_colour") else []
            expected = render_with_program(plate, PATH, flags.get("premultiplied", False), extra, **controls)
            got = smeartrace.render(plate, PATH, **flags, **controls)
            differ = (bits(got) != bits(expected)).any(axis=-1)
            largest = np.abs(got.astype(np.float64) - expected.astype(np.float64)).max()
            print(f"| {np.dtype(dtype).name} | {layout} | {name} | {differ.sum()} of {differ.size} | {largest:g} |")
