"""The built `smeartrace render` as the reference for the Python module: arrays written to files
with OpenImageIO's Python module, rendered by the program, read back as stored.

The module under test shares the engine with the renderer but none of the renderer's file
reading, premultiplication on write or option checking, so agreement here checks those rules
from outside."""

import os
import subprocess
import tempfile

import numpy as np
import OpenImageIO as oiio

RENDERER = os.environ.get("SMEARTRACE_RENDERER", "")

OIIO_TYPES = {np.dtype(np.uint8): oiio.UINT8, np.dtype(np.uint16): oiio.UINT16, np.dtype(np.float32): oiio.FLOAT}


def write_image(path, pixels, associated):
    """Writes RGBA or RGB `pixels` in their own channel type; `associated` marks colour that is
    premultiplied (EXR files always are), anything else is written as straight colour."""
    height, width, channels = pixels.shape
    spec = oiio.ImageSpec(width, height, channels, OIIO_TYPES[pixels.dtype])
    if channels == 4 and not associated:
        spec.attribute("oiio:UnassociatedAlpha", 1)
    out = oiio.ImageOutput.create(path)
    assert out is not None, oiio.geterror()
    assert out.open(path, spec), out.geterror()
    assert out.write_image(pixels), out.geterror()
    out.close()


def read_image(path, dtype):
    """The file's values as stored, with no premultiplication on the way in."""
    config = oiio.ImageSpec()
    config.attribute("oiio:UnassociatedAlpha", 1)
    inp = oiio.ImageInput.open(path, config)
    assert inp is not None, oiio.geterror()
    pixels = inp.read_image(OIIO_TYPES[np.dtype(dtype)])
    inp.close()
    return np.asarray(pixels)


def file_name_for(pixels, premultiplied):
    """A format that holds these pixels as they are: PNG for straight integers, EXR for
    premultiplied floats, TIFF for the rest (straight float, premultiplied integers)."""
    if pixels.dtype == np.float32:
        return "in.exr" if premultiplied or pixels.shape[2] == 3 else "in.tif"
    return "in.tif" if premultiplied and pixels.shape[2] == 4 else "in.png"


def option_words(controls):
    """Keyword arguments as the renderer's options: snake_case to --kebab-case, switches on/off."""
    words = []
    for keyword, value in controls.items():
        flag = "--" + keyword.replace("_", "-")
        if isinstance(value, bool):
            words.append(flag + "=" + ("on" if value else "off"))
        else:
            words += [flag, repr(value)]
    return words


def run_renderer(arguments, check=True):
    result = subprocess.run([RENDERER, "--quiet", "render", *arguments], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise AssertionError("renderer failed: " + result.stderr)
    return result


def render_with_program(pixels, path, premultiplied=False, extra=(), **controls):
    """The renderer's output for these pixels, read back in the pixels' dtype."""
    with tempfile.TemporaryDirectory() as folder:
        name = file_name_for(pixels, premultiplied)
        source = os.path.join(folder, name)
        target = os.path.join(folder, "out" + os.path.splitext(name)[1])
        write_image(source, pixels, premultiplied)
        run_renderer([source, "-o", target, "--path", path, *option_words(controls), *extra])
        return read_image(target, pixels.dtype)


def field_picture_with_program(height, width, path, **controls):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "in.png")
        write_image(source, np.zeros((height, width, 4), np.uint8), False)
        field = os.path.join(folder, "field.png")
        run_renderer([source, "-o", os.path.join(folder, "out.png"), "--path", path, "--field-preview", field,
                      *option_words(controls)])
        return read_image(field, np.uint8)


def renderer_error(arguments, pixels=None):
    """The renderer's one-line message for a run that fails."""
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "in.png")
        write_image(source, np.zeros((4, 5, 4), np.uint8) if pixels is None else pixels, False)
        result = run_renderer([source, "-o", os.path.join(folder, "out.png"), *arguments], check=False)
        assert result.returncode != 0, "the renderer accepted " + " ".join(arguments)
        return result.stderr.strip()


def bits(array):
    """The array's bytes as unsigned integers, so float comparisons are of bits (NaN and -0 too)."""
    array = np.ascontiguousarray(array)
    return array.view({1: np.uint8, 2: np.uint16, 4: np.uint32, 8: np.uint64}[array.dtype.itemsize])
