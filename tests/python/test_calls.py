"""The module's calls besides the render's bits: the control table as data and as keywords, the
renderer's messages for bad input, the three forms of a path, the field picture, the size limits,
threads, and a round trip through OpenImageIO's Python module."""

import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import OpenImageIO as oiio
import smeartrace

from fixtures import PATH, straight_plate
from renderer_files import RENDERER, bits, field_picture_with_program, read_image, renderer_error


def message(call):
    try:
        call()
    except (TypeError, ValueError) as e:
        return type(e), str(e)
    raise AssertionError("no exception")


class ControlTable(unittest.TestCase):
    def test_matches_the_renderers_options(self):
        # The renderer's help is made from the module's declared parameters, apart from this code.
        help_text = subprocess.run([RENDERER, "render", "--help"], capture_output=True, text=True).stdout
        help_text = re.sub(r"\s+", " ", help_text)
        controls = smeartrace.controls()
        self.assertEqual(len(controls), 12)
        for control in controls:
            with self.subTest(control=control["name"]):
                option = "--" + control["keyword"].replace("_", "-")
                self.assertIn(option, help_text)
                if control["type"] == "bool":
                    self.assertIsNone(control["range"])
                    self.assertIsInstance(control["default"], bool)
                    continue
                low, high = control["range"]
                described = f"{control['name']}: {low:g} to {high:g}, default "
                self.assertIn(described, help_text)
                default_text = help_text.split(described, 1)[1].split(" ", 1)[0]
                self.assertEqual(float(default_text), control["default"])
                self.assertIsInstance(control["default"], int if control["type"] == "int" else float)

    def test_defaults_are_what_a_bare_render_uses(self):
        plate = straight_plate(np.uint8)
        explicit = {c["keyword"]: c["default"] for c in smeartrace.controls()}
        self.assertTrue(np.array_equal(smeartrace.render(plate, PATH), smeartrace.render(plate, PATH, **explicit)))


class Messages(unittest.TestCase):
    # Python keyword, value, the renderer's option words for the same fault (None: the renderer has
    # no such fault), and the exception type.
    CASES = [
        ("blur_amount", 600, ["--blur-amount", "600"], ValueError),
        ("blur_amount", -0.5, ["--blur-amount=-0.5"], ValueError),
        ("smoothness", float("nan"), ["--smoothness", "nan"], ValueError),
        ("samples", 65, ["--samples", "65"], ValueError),
        ("samples", 3, ["--samples", "3"], ValueError),
        ("samples", 2**70, ["--samples", str(2**70)], ValueError),
        ("samples", 16.5, ["--samples", "16.5"], TypeError),
        ("taper", "10", None, TypeError),
        ("end_blur", True, None, TypeError),
        ("reverse", 2, None, TypeError),
        ("reverse", "on", None, TypeError),
    ]

    def test_control_values(self):
        plate = straight_plate(np.uint8)
        for keyword, value, words, kind in self.CASES:
            with self.subTest(keyword=keyword, value=value):
                got_kind, text = message(lambda: smeartrace.render(plate, PATH, **{keyword: value}))
                self.assertEqual(got_kind, kind)
                self.assertTrue(text.startswith(f"{keyword}={value!r}"), text)
                if words:
                    # "--samples 65 is out of range: Samples takes 4 to 64": the same after the value.
                    expected = renderer_error(["--path", PATH, *words])
                    self.assertIn(text.split(" ", 1)[1].split(": ", 1)[-1], expected)
                    self.assertIn(text.split(" ", 1)[1], expected.replace("=", " ", 1) if "=" in words[0] else expected)

    def test_unknown_keyword(self):
        self.assertEqual(message(lambda: smeartrace.render(straight_plate(np.uint8), PATH, blur=3)),
                         (TypeError, "render() got an unexpected keyword argument 'blur'"))

    def test_path_faults_in_the_renderers_words(self):
        plate = straight_plate(np.uint8)
        for path in ["M 10 10 C 1 2", "M 10 10 Q 1 2 3 x", "M 10 10", "M 0 0 L 5 5 M 9 9 L 1 1"]:
            with self.subTest(path=path):
                kind, text = message(lambda: smeartrace.render(plate, path))
                self.assertEqual(kind, ValueError)
                self.assertIn(text, renderer_error(["--path", path]))

    def test_path_vertex_limit(self):
        corners = np.stack([np.arange(12.0), np.arange(12.0)], axis=1)
        kind, text = message(lambda: smeartrace.render(straight_plate(np.uint8), corners, max_path_vertices=10))
        self.assertEqual(kind, ValueError)
        expected = renderer_error(["--path", smeartrace.format_path(corners), "--max-path-vertices", "10"])
        self.assertIn(text.split(" (raise")[0], expected)

    def test_pixel_limit(self):
        # The renderer's default limit, on an array that costs no memory (all rows share one pixel).
        huge = np.broadcast_to(np.zeros((1, 1, 4), np.uint8), (6325, 6325, 4))
        kind, text = message(lambda: smeartrace.render(huge, PATH))
        self.assertEqual((kind, text), (ValueError, "the image is 6325 x 6325 pixels, more than the limit of "
                                                    "40000000 (raise it with max_pixels=)"))
        expected = renderer_error(["--path", PATH, "--max-pixels", "19"])
        kind, text = message(lambda: smeartrace.render(np.zeros((4, 5, 4), np.uint8), PATH, max_pixels=19))
        self.assertIn(text.split("the image ", 1)[1].split(" (raise")[0], expected)
        self.assertEqual(smeartrace.render(np.zeros((4, 5, 4), np.uint8), PATH, max_pixels=20).shape, (4, 5, 4))

    def test_arrays_refused(self):
        cases = {
            "float64": (np.zeros((4, 4, 4)), TypeError, "dtype float64"),
            "big-endian uint16": (np.zeros((4, 4, 4), ">u2"), TypeError, "byte order"),
            "two channels": (np.zeros((4, 4, 2), np.uint8), ValueError, "shape (4, 4, 2)"),
            "no channel axis": (np.zeros((4, 4), np.uint8), ValueError, "shape (4, 4)"),
            "no pixels": (np.zeros((0, 4, 4), np.uint8), ValueError, "holds no pixels"),
            "a list": ([[[0, 0, 0, 0]]], TypeError, "numpy array"),
        }
        for name, (image, kind, words) in cases.items():
            with self.subTest(name):
                got_kind, text = message(lambda: smeartrace.render(image, PATH))
                self.assertEqual(got_kind, kind)
                self.assertIn(words, text)


class Paths(unittest.TestCase):
    def test_three_forms_render_alike(self):
        plate = straight_plate(np.float32)
        vertices = smeartrace.parse_path(PATH)
        by_data = smeartrace.render(plate, PATH, blur_amount=5.0)
        self.assertTrue(np.array_equal(bits(by_data), bits(smeartrace.render(plate, vertices, blur_amount=5.0))))
        corners = np.array([[4, 30], [20, 4], [48, 26]])
        as_data = "M 4 30 L 20 4 L 48 26"
        self.assertTrue(np.array_equal(bits(smeartrace.render(plate, corners, blur_amount=5.0)),
                                       bits(smeartrace.render(plate, as_data, blur_amount=5.0))))

    def test_parse_gives_absolute_handles(self):
        vertices = smeartrace.parse_path("M 10 20 c 5 0 10 5 10 10 Z")
        self.assertEqual(vertices.dtype, np.float64)
        np.testing.assert_array_equal(vertices[:2], [[10, 20, 10, 20, 15, 20], [20, 30, 20, 25, 20, 30]])
        np.testing.assert_array_equal(vertices[-1, :2], [10, 20])  # the close adds the way back

    def test_format_writes_the_shortest_exact_decimals(self):
        rng = np.random.default_rng(3)
        vertices = rng.normal(0, 1e3, (9, 6)) * rng.choice([1e-9, 1, 1e9], (9, 6))
        vertices[0, 2:4] = vertices[0, :2]  # what path data cannot carry lies on its vertex
        vertices[-1, 4:6] = vertices[-1, :2]
        vertices[1, 0] = -0.0
        text = smeartrace.format_path(vertices)
        words = text.split()
        self.assertEqual([w for w in words if w.isalpha()], ["M"] + ["C"] * 8)
        numbers = [float(w) for w in words if not w.isalpha()]
        # Python's float() reads correctly rounded: every double comes back exactly, and no
        # shorter decimal would (repr is the shortest that does).
        order = [0, 1] + [i for v in range(1, 9) for i in (6 * v - 2, 6 * v - 1, 6 * v + 2, 6 * v + 3, 6 * v, 6 * v + 1)]
        self.assertEqual(numbers, [float(vertices.flat[i]) for i in order])
        self.assertEqual([w for w in words if not w.isalpha()], [repr(n) if n else "0" for n in numbers])
        # The renderer's parser (Boost.Spirit's number reading) lands a few 17-digit numbers one
        # step of the last digit off; the vertices it gives are otherwise these.
        np.testing.assert_array_max_ulp(smeartrace.parse_path(text), vertices, maxulp=1)

    def test_paths_refused(self):
        cases = {
            "no segment": (np.zeros((1, 6)), ValueError, "no segment"),
            "not finite": (np.array([[0, 0], [np.inf, 1]]), ValueError, "not finite"),
            "three columns": (np.zeros((3, 3)), ValueError, "N x 6"),
            "complex": (np.zeros((3, 2), complex), TypeError, "path takes"),
            "None": (None, TypeError, "path takes"),
        }
        for name, (path, kind, words) in cases.items():
            with self.subTest(name):
                got_kind, text = message(lambda: smeartrace.render(straight_plate(np.uint8), path))
                self.assertEqual(got_kind, kind)
                self.assertIn(words, text)


class FieldPicture(unittest.TestCase):
    def test_matches_the_renderers_field_preview(self):
        for controls in ({}, {"reverse": True, "start_blur": 10.0, "smoothness": 0.0}):
            with self.subTest(controls=controls):
                got = smeartrace.field_picture((36, 52, 4), PATH, **controls)
                self.assertEqual((got.shape, got.dtype), ((36, 52, 4), np.uint8))
                self.assertTrue(np.array_equal(got, field_picture_with_program(36, 52, PATH, **controls)))

    def test_shape_refused(self):
        for shape in [(5,), (0, 5), "ab", 7]:
            with self.subTest(shape=shape):
                self.assertIn(message(lambda: smeartrace.field_picture(shape, PATH))[0], (TypeError, ValueError))


class Threads(unittest.TestCase):
    def test_renders_at_once_equal_one_at_a_time(self):
        plates = [straight_plate(dtype, height=90, width=120) for dtype in (np.uint8, np.uint16, np.float32)] * 3
        alone = [smeartrace.render(p, PATH, blur_amount=6.0, threads=1) for p in plates]
        with ThreadPoolExecutor(4) as pool:
            together = list(pool.map(lambda p: smeartrace.render(p, PATH, blur_amount=6.0), plates))
        for a, b in zip(alone, together):
            self.assertTrue(np.array_equal(bits(a), bits(b)))

    def test_interpreter_runs_during_a_render(self):
        # With the lock held for the whole call, this thread could not count at all meanwhile.
        plate = straight_plate(np.float32, height=600, width=800)
        done = threading.Event()
        worker = threading.Thread(target=lambda: (smeartrace.render(plate, PATH, threads=1), done.set()))
        count = 0
        worker.start()
        start = time.monotonic()
        while not done.is_set():
            count += 1
        elapsed = time.monotonic() - start
        worker.join()
        self.assertGreater(elapsed, 0.02, "render too quick to tell")
        self.assertGreater(count, 1000)


class Timings(unittest.TestCase):
    def test_phases_as_the_renderers_timings_name_them(self):
        phases = {}
        smeartrace.render(straight_plate(np.uint8), PATH, timings=phases)
        line = subprocess.run([RENDERER, "render", "--help"], capture_output=True, text=True).stdout
        self.assertEqual(list(phases), ["tessellation", "field", "smoothing", "blur"])
        for name, seconds in phases.items():
            self.assertIn(name, line)
            self.assertGreaterEqual(seconds, 0.0)
        self.assertEqual(message(lambda: smeartrace.render(straight_plate(np.uint8), PATH, timings=[]))[0], TypeError)


class OpenImageIORoundTrip(unittest.TestCase):
    def test_imagebuf_to_render_to_file(self):
        with tempfile.TemporaryDirectory() as folder:
            source, target = os.path.join(folder, "plate.tif"), os.path.join(folder, "smeared.tif")
            oiio.ImageBuf(straight_plate(np.uint16)).write(source)
            pixels = oiio.ImageBuf(source).get_pixels(oiio.UINT16)
            smeared = smeartrace.render(pixels, PATH, blur_amount=4.0, keep_hidden_colour=True)
            out = oiio.ImageBuf(smeared)
            self.assertTrue(out.write(target), out.geterror())
            self.assertTrue(np.array_equal(read_image(target, np.uint16), smeared))


class ReadmeExample(unittest.TestCase):
    def test_runs_as_written(self):
        readme = open(os.environ.get("SMEARTRACE_README", "README.md"), encoding="utf-8").read()
        section = readme.split("\n## Python\n", 1)[1].split("\n## ", 1)[0]
        code = section.split("```python\n", 1)[1].split("```", 1)[0]
        self.assertEqual(len(code.strip().splitlines()), 5)
        with tempfile.TemporaryDirectory() as folder:
            result = subprocess.run([sys.executable, "-c", code], cwd=folder, capture_output=True, text=True,
                                    env=dict(os.environ))
            self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
