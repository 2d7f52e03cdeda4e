#!/usr/bin/python3
"""Writes a test plate for the command timings: an RGBA PNG with gradients, stripes and noise, so
that compression and the blur both have real work. Usage: make_plate.py OUT.png [WIDTH HEIGHT]"""
import struct
import sys
import zlib

import numpy as np


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    out = sys.argv[1]
    w, h = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) > 3 else (1920, 1080)
    y, x = np.mgrid[0:h, 0:w]
    rng = np.random.default_rng(7)
    noise = rng.integers(0, 24, size=(h, w))
    r = (x * 255 // max(w - 1, 1) + noise) % 256
    g = (y * 255 // max(h - 1, 1) + noise // 2) % 256
    b = np.where((x // 40 + y // 40) % 2 == 0, 230, 40) - noise
    a = np.full((h, w), 255)
    rgba = np.stack([r, g, b, a], axis=-1).astype(np.uint8)
    raw = b"".join(b"\x00" + rgba[row].tobytes() for row in range(h))
    with open(out, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(png_chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(png_chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
