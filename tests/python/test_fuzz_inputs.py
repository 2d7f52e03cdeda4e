"""Random arrays at the entry: shapes, dtypes, strides (negative, zero, unaligned), paths and
keywords drawn at random. Every call either returns an array of the image's shape and dtype or
raises TypeError or ValueError; none crashes or reads outside the caller's memory (run under the
asan preset, the interpreter gets AddressSanitizer's runtime)."""

import unittest

import numpy as np
import smeartrace

DTYPES = [np.uint8, np.uint16, np.float32, np.int8, np.int16, np.uint32, np.float16, np.float64, np.bool_,
          np.complex64, ">u2", ">f4", object]


def random_image(rng):
    # Most draws are near a valid image, so the engine is reached often; the rest go anywhere.
    ndim = 3 if rng.random() < 0.7 else int(rng.integers(0, 5))
    shape = [int(rng.choice([0, 1, 2, 3, 4, 5, 9])) for _ in range(ndim)]
    if ndim == 3 and rng.random() < 0.6:
        shape[2] = int(rng.choice([3, 4]))
    dtype = np.dtype(DTYPES[int(rng.integers(0, 3 if rng.random() < 0.6 else len(DTYPES)))])
    if dtype == object:
        return np.full(shape, None, dtype=object)
    size = int(np.prod(shape, dtype=np.int64)) * dtype.itemsize
    how = rng.integers(0, 5)
    if how == 0 and size:  # unaligned: a view one byte into a buffer
        raw = np.frombuffer(bytearray(rng.bytes(size + 1)), np.uint8)[1:]
        return raw.view(dtype).reshape(shape)
    spread = int(np.prod([2 * s for s in shape], dtype=np.int64)) * dtype.itemsize  # room for every other element
    base = np.frombuffer(bytearray(rng.bytes(spread)), np.uint8).view(dtype)
    if ndim and how in (1, 2):  # every other element along each axis, some reversed
        big = base[:int(np.prod([2 * s for s in shape], dtype=np.int64))].reshape([2 * s for s in shape])
        view = big[tuple(slice(None, None, 2) for _ in shape)]
        return view[::-1] if how == 2 else view
    image = base[:int(np.prod(shape, dtype=np.int64))].reshape(shape)
    if how == 3 and ndim:  # zero strides: one row repeated
        return np.broadcast_to(image[:1], shape)
    if how == 4 and ndim >= 2:
        return np.swapaxes(image, 0, 1)
    return image


def random_path(rng):
    choice = 0 if rng.random() < 0.4 else int(rng.integers(0, 5))
    if choice == 0:
        return "M 0 0 C 3 1 5 2 8 8"
    if choice == 1:
        return rng.bytes(int(rng.integers(0, 12))).decode("latin-1")
    rows = int(rng.integers(0, 6))
    columns = int(rng.choice([2, 6, 3]))
    path = rng.normal(0, 10, (rows, columns))
    if choice == 3 and path.size:
        path.flat[int(rng.integers(0, path.size))] = [np.nan, np.inf, 1e308][int(rng.integers(0, 3))]
    return path if choice != 4 else path.astype(np.float32)[::-1]


def random_keywords(rng):
    keywords = {}
    for control in smeartrace.controls():
        if rng.random() < 0.06:
            values = [0, 1, -1, 4, 64, 1e9, float("nan"), 0.5, True, "x", 12.0, np.float32(3), np.int64(8)]
            keywords[control["keyword"]] = values[int(rng.integers(0, len(values)))]
    for name in ("premultiplied", "keep_hidden_colour"):
        if rng.random() < 0.3:
            keywords[name] = bool(rng.integers(0, 2))
    if rng.random() < 0.2:
        keywords["threads"] = [None, 0, 1, 3, 300, -1][int(rng.integers(0, 6))]
    return keywords


class FuzzInputs(unittest.TestCase):
    def test_random_calls(self):
        rng = np.random.default_rng(20261213)
        outcomes = {"rendered": 0, "refused": 0}
        for i in range(600):
            image, path, keywords = random_image(rng), random_path(rng), random_keywords(rng)
            try:
                out = smeartrace.render(image, path, **keywords)
            except (TypeError, ValueError):
                outcomes["refused"] += 1
                continue
            outcomes["rendered"] += 1
            with self.subTest(i=i):
                self.assertEqual((out.shape, out.dtype), (image.shape, image.dtype))
                self.assertTrue(out.flags.c_contiguous)
        # The draw must reach the engine often enough to test it.
        self.assertGreater(outcomes["rendered"], 30, outcomes)

    def test_random_field_pictures(self):
        rng = np.random.default_rng(7)
        for _ in range(200):
            shape = tuple(int(s) for s in rng.integers(-1, 6, int(rng.integers(0, 4))))
            try:
                picture = smeartrace.field_picture(shape, random_path(rng))
            except (TypeError, ValueError):
                continue
            self.assertEqual(picture.shape, shape[:2] + (4,))


if __name__ == "__main__":
    unittest.main()
