"""smeartrace.render against the built `smeartrace render`: the same bits at every depth, for RGB
and RGBA, straight and premultiplied, with and without the hidden-colour rule."""

import unittest

import numpy as np
import smeartrace

from fixtures import PATH, premultiplied_plate, straight_plate
from renderer_files import bits, render_with_program

DTYPES = (np.uint8, np.uint16, np.float32)

# Controls that take different roads through the engine: the defaults; a short two-way smear with
# every sample taken and no smoothing; a reversed, ramped, tapered one that ignores alpha.
CONTROL_SETS = {
    "defaults": {},
    "short two-way": {"blur_amount": 3.5, "samples": 32, "dynamic_sampling": False, "bidirectional": True,
                       "smoothness": 0.0},
    "reversed ramp": {"blur_amount": 6.0, "reverse": True, "start_blur": 20.0, "end_blur": 90.0,
                      "start_fall_off": 10.0, "end_fall_off": 70.0, "taper": 35.0, "ignore_alpha": True,
                      "smoothness": 1.0, "samples": 7},
}


class RendererEquality(unittest.TestCase):
    def check(self, plate, premultiplied=False, keep_hidden_colour=False, **controls):
        extra = ["--keep-hidden-colour"] if keep_hidden_colour else []
        expected = render_with_program(plate, PATH, premultiplied, extra, **controls)
        got = smeartrace.render(plate, PATH, premultiplied=premultiplied, keep_hidden_colour=keep_hidden_colour,
                                **controls)
        self.assertEqual((got.shape, got.dtype), (plate.shape, plate.dtype))
        same = bits(got) == bits(expected)
        if not same.all():
            first = tuple(np.argwhere(~same)[0][:2])
            self.fail(f"{(~same).any(axis=-1).sum()} pixels differ, first at {list(first)}: "
                      f"{got[first]} here, {expected[first]} from the renderer")
        self.assertFalse(np.array_equal(bits(got), bits(plate)), "the render changed nothing: a weak case")

    def test_straight_rgba_and_rgb(self):
        for dtype in DTYPES:
            for channels in (4, 3):
                for name, controls in CONTROL_SETS.items():
                    with self.subTest(dtype=np.dtype(dtype).name, channels=channels, controls=name):
                        self.check(straight_plate(dtype, channels), **controls)

    def test_premultiplied(self):
        # 16 bits tells the renderer's rounding of premultiplied output from the exact one: the
        # fixture has values whose exact product lies near a half.
        for dtype in DTYPES:
            for name, controls in CONTROL_SETS.items():
                with self.subTest(dtype=np.dtype(dtype).name, controls=name):
                    self.check(premultiplied_plate(dtype), premultiplied=True, **controls)

    def test_hidden_colour_kept(self):
        for dtype in DTYPES:
            with self.subTest(dtype=np.dtype(dtype).name):
                self.check(straight_plate(dtype), keep_hidden_colour=True, blur_amount=4.0)

    def test_hidden_colour_matters(self):
        # The fixture's transparent columns hold colour: zeroing it must change the render, or the
        # cases above would not tell the two rules apart.
        plate = straight_plate(np.uint8)
        kept = smeartrace.render(plate, PATH, blur_amount=4.0, keep_hidden_colour=True)
        zeroed = smeartrace.render(plate, PATH, blur_amount=4.0)
        self.assertFalse(np.array_equal(kept, zeroed))

    def test_strided_views_render_as_their_copies(self):
        plate = straight_plate(np.uint16, height=72, width=104)
        for name, view in {"every other pixel": plate[::2, ::2], "flipped": plate[::-1, ::-1],
                           "BGRA reversed to RGBA": plate[..., ::-1][..., ::-1],
                           "Fortran order": np.asfortranarray(plate)}.items():
            with self.subTest(view=name):
                self.assertTrue(np.array_equal(smeartrace.render(view, PATH, blur_amount=5.0),
                                               smeartrace.render(np.ascontiguousarray(view), PATH, blur_amount=5.0)))


if __name__ == "__main__":
    unittest.main()
