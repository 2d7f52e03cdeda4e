"""Small test plates: colour that varies in both directions, so a smear changes nearly every
pixel, alpha that holds fully transparent pixels with colour under them (the renderer's
hidden-colour rule), half-transparent ones and opaque ones, at each depth."""

import numpy as np

HEIGHT, WIDTH = 36, 52
# A curve across the plate, as a user would draw it.
PATH = "M 4 30 C 14 2 34 2 48 26"
FULL_SCALE = {np.dtype(np.uint8): 255, np.dtype(np.uint16): 65535, np.dtype(np.float32): 1.0}


def straight_plate(dtype, channels=4, height=HEIGHT, width=WIDTH):
    y, x = np.mgrid[0:height, 0:width].astype(np.float64)
    unit = np.stack([(x / width), (y / height), ((x + 2 * y) % 17) / 16, np.ones_like(x)], axis=-1)
    # Alpha: opaque, half, a ramp, and transparent columns every few pixels (colour kept under them).
    unit[..., 3] = np.where(x % 7 == 3, 0.0, np.where(y < height / 3, 1.0, np.where(y < 2 * height / 3, 0.5, x / width)))
    full = FULL_SCALE[np.dtype(dtype)]
    if np.dtype(dtype) == np.float32:
        plate = (unit * full).astype(np.float32)
        plate[..., 0] *= 1.5  # floats are not clamped: values above 1 must travel too
    else:
        plate = np.round(unit * full).astype(dtype)
    return np.ascontiguousarray(plate[..., :channels])


def premultiplied_plate(dtype, height=HEIGHT, width=WIDTH):
    """Valid premultiplied colour (never above alpha for integers), with some colour left under
    alpha 0, as light a file can hold there."""
    plate = straight_plate(dtype, 4, height, width)
    full = FULL_SCALE[np.dtype(dtype)]
    wide = plate.astype(np.float64)
    colour = wide[..., :3] * wide[..., 3:4] / full
    if np.dtype(dtype) != np.float32:
        colour = np.round(colour)
    plate[..., :3] = colour.astype(dtype)
    plate[0, 3, :3] = plate[0, 3, 3] if np.dtype(dtype) == np.float32 else 0
    if np.dtype(dtype) == np.float32:
        plate[1, 3, 0] = 0.25  # light at alpha 0, which EXR files may hold
    return plate
