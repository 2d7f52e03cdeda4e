#!/usr/bin/env python3
"""Differential check of the blur engine against an independent float32 reference.

The reference below works out every stage of the engine again -- path tessellation, the
nearest-sample direction field, its Gaussian smoothing and the per-pixel blur pass at the 8-bit,
16-bit and float depths -- in numpy float32, one rounded operation at a time and in the engine's
documented order (left to right). expf and powf are the correctly rounded values, worked out here
in 80-digit decimal arithmetic and rounded once to float32, as the engine's own functions promise
on every platform. Work is vectorised over pixels only: each pixel still sees exactly the scalar
sequence of operations.

A table of scenes (mostly tiny images, a few larger ones) is run through the engine (via
engine_driver) and through the reference at all three depths; every output byte must match.
Exit status: 0 all equal, 1 a difference or a driver failure, 2 numpy missing (a failure: this is
the only check of the engine's arithmetic that shares no code with it, so it may not be skipped).
"""

import argparse
import decimal
import fractions
import os
import struct
import subprocess
import sys
import time

NUMPY_MISSING = 2
try:
    import numpy as np
except ImportError:
    print("compare_engine: numpy is required (Debian package python3-numpy, installed by "
          "scripts/setup-deps.sh)", file=sys.stderr)
    sys.exit(NUMPY_MISSING)

F = np.float32


# ---- Correctly rounded expf and powf --------------------------------------------------------
# The exact value is approximated to 80 significant digits, some 2^-265 relative, and rounded once
# to float32. A float32 result can be wrong only when the exact value lies that close to a point
# half-way between two floats; for exp of a float and for a power with a non-integer exponent no
# such value comes closer than far larger distances, and integer powers are worked out exactly.

_DIGITS = 80


def round_to_float32(value):
    """The float32 nearest the exact rational `value`, ties to even, with subnormals and overflow."""
    if value == 0:
        return F(0.0)
    sign = -1 if value < 0 else 1
    value = abs(value)
    # The scale 2^e with 2^23 <= value / 2^e < 2^24, but never finer than the subnormal spacing.
    e = value.numerator.bit_length() - value.denominator.bit_length() - 24
    while value >= fractions.Fraction(2) ** (e + 24):
        e += 1
    while value < fractions.Fraction(2) ** (e + 23):
        e -= 1
    e = max(e, -149)
    scaled = value / fractions.Fraction(2) ** e
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > fractions.Fraction(1, 2) or (rest == fractions.Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    result = fractions.Fraction(whole) * fractions.Fraction(2) ** e
    if result > fractions.Fraction(2) ** 128 - fractions.Fraction(2) ** 104:
        return F(sign * np.inf)
    return F(sign * float(result))


def _decimal(x):
    return decimal.Decimal(float(x))


def expf(x):
    x = float(x)
    if np.isnan(x):
        return F(np.nan)
    if x > 89.0:
        return F(np.inf)
    if x < -104.0:
        return F(0.0)
    with decimal.localcontext() as context:
        context.prec = _DIGITS
        context.Emin = -999999
        return round_to_float32(fractions.Fraction(_decimal(x).exp()))


def powf(x, y):
    """The engine's powers only: a base from 0 to 1 and a non-negative exponent."""
    x, y = float(x), float(y)
    if not (0.0 <= x <= 1.0 and y >= 0.0):
        raise ValueError("powf(%r, %r) is outside the engine's domain" % (x, y))
    if y == 0.0 or x == 1.0:
        return F(1.0)
    if x == 0.0:
        return F(0.0)
    with decimal.localcontext() as context:
        context.prec = _DIGITS
        context.Emin = -999999
        if y == int(y) and y <= 64:
            exact = fractions.Fraction(x) ** int(y)
            return round_to_float32(exact)
        return round_to_float32(fractions.Fraction(_decimal(x) ** _decimal(y)))


def f32(a):
    """Asserts that a value stayed single precision (numpy's scalar promotion rules are easy to trip)."""
    if getattr(a, "dtype", None) != np.float32:
        raise AssertionError("reference lost float32 precision: %r" % (a,))
    return a


# ---------------------------------------------------------------------------------------------
# Pixel depths: the only things that differ between the three engine instances.

class Depth:
    def __init__(self, code, name, dtype, scale, ignore_threshold, maximum):
        self.code = code
        self.name = name
        self.dtype = dtype
        self.scale = scale                        # alpha x scale is the opacity (None: alpha is it)
        self.ignore_threshold = ignore_threshold  # with ignore_alpha, samples below are skipped
        self.maximum = maximum                    # channel maximum on write; None: unclamped float

    @property
    def is_float(self):
        return self.scale is None


DEPTH_8 = Depth(0, "8-bit", np.uint8, F(1) / F(255), F(2), F(255))
DEPTH_16 = Depth(1, "16-bit", np.uint16, F(1) / F(65535), F(512), F(65535))
DEPTH_FLOAT = Depth(2, "float", np.float32, None, F("0.001"), None)
DEPTHS = (DEPTH_8, DEPTH_16, DEPTH_FLOAT)
assert DEPTH_8.scale.view(np.uint32) == 0x3B808081
assert DEPTH_16.scale.view(np.uint32) == 0x37800080


# ---------------------------------------------------------------------------------------------
# Path tessellation.

def segment_step_count(dynamic, samples, amount, width, height):
    if not dynamic:
        return 100
    area_int = (width * height) & 0xFFFFFFFF  # 32-bit integer product
    if area_int >= 1 << 31:
        area_int -= 1 << 32
    area = F(area_int)
    if area > F(2073600):
        factor = F("1.3")
    elif area < F(307200):
        factor = F("0.7")
    else:
        factor = F(1)
    value = f32(((amount * F("0.075")) + F("6.25")) * F(samples) * factor)
    steps = int(np.trunc(value))
    steps = min(steps, 300)
    steps = max(steps, 20)
    return steps


def tessellate(vertices, steps):
    """Returns the sample list as an (S, 5) float32 array: x, y, dir_x, dir_y, u."""
    v = [tuple(F(c) for c in vert) for vert in vertices]  # x, y, tan_in_x, tan_in_y, tan_out_x, tan_out_y
    lengths = []
    for i in range(1, len(v)):
        dx = v[i][0] - v[i - 1][0]
        dy = v[i][1] - v[i - 1][1]
        length = f32(np.sqrt(dx * dx + dy * dy))
        if length < F(1):
            length = F(1)
        lengths.append(length)
    total = F(0)
    for length in lengths:
        total = f32(total + length)
    if total < F("1e-6"):
        total = F(1)
    inv_total = F(1) / total

    r = F(1) / F(steps)
    t = np.arange(steps, dtype=np.float32) * r
    m = F(1) - t

    def bezier(c0, c1, c2, c3):
        return ((m * m) * m) * c0 + (((F(3) * m) * m) * t) * c1 + (((F(3) * m) * t) * t) * c2 + ((t * t) * t) * c3

    def derivative(c0, c1, c2, c3):
        return ((F(6) * m) * t) * (c2 - c1) + ((F(3) * m) * m) * (c1 - c0) + ((F(3) * t) * t) * (c3 - c2)

    parts = []
    run = F(0)
    for i in range(1, len(v)):
        p0 = (v[i - 1][0], v[i - 1][1])
        p1 = (v[i - 1][4], v[i - 1][5])
        p2 = (v[i][2], v[i][3])
        p3 = (v[i][0], v[i][1])
        x = f32(bezier(p0[0], p1[0], p2[0], p3[0]))
        y = f32(bezier(p0[1], p1[1], p2[1], p3[1]))
        dx = f32(derivative(p0[0], p1[0], p2[0], p3[0]))
        dy = f32(derivative(p0[1], p1[1], p2[1], p3[1]))
        q = f32(dx * dx + dy * dy)
        keep = ~(q <= F("1e-12"))
        with np.errstate(divide="ignore", invalid="ignore"):  # skipped points may divide by zero
            s = f32(F(1) / np.sqrt(q))
            tangent_x, tangent_y = f32(dx * s), f32(dy * s)
        a = run * inv_total
        b = (run + lengths[i - 1]) * inv_total
        u = f32(a + (b - a) * t)
        u = f32(np.where(u > F(1), F(1), u))
        u = f32(np.where(u < F(0), F(0), u))
        seg = np.stack([x, y, tangent_x, tangent_y, u], axis=1)
        parts.append(seg[keep])
        run = f32(run + lengths[i - 1])
    if not parts:
        return np.zeros((0, 5), np.float32)
    return np.concatenate(parts).astype(np.float32)


# ---------------------------------------------------------------------------------------------
# Direction field: nearest sample per pixel, then optional separable Gaussian smoothing.

def build_field(samples, width, height):
    dir_x = np.zeros((height, width), np.float32)
    dir_y = np.zeros((height, width), np.float32)
    u = np.zeros((height, width), np.float32)
    if width == 0 or height == 0 or len(samples) == 0:
        return dir_x, dir_y, u
    py = np.repeat(np.arange(height, dtype=np.float32), width)
    px = np.tile(np.arange(width, dtype=np.float32), height)
    sx, sy = samples[:, 0], samples[:, 1]
    index = np.empty(width * height, np.int64)
    chunk = max(1, 2_000_000 // len(samples))
    for start in range(0, width * height, chunk):
        sl = slice(start, start + chunk)
        ddy = py[sl, None] - sy[None, :]
        ddx = px[sl, None] - sx[None, :]
        d = f32(ddy * ddy + ddx * ddx)
        # A strict "d < best" scan from best = 1e10 keeps the first of equal minima, and sample 0
        # when nothing comes under 1e10.
        first_min = np.argmin(d, axis=1)
        best = d[np.arange(d.shape[0]), first_min]
        first_min[~(best < F(1e10))] = 0
        index[sl] = first_min
    dir_x[:] = samples[index, 2].reshape(height, width)
    dir_y[:] = samples[index, 3].reshape(height, width)
    u[:] = samples[index, 4].reshape(height, width)
    return dir_x, dir_y, u


def smooth_field(dir_x, dir_y, u, smoothness):
    """Returns the smoothed grids (or the same ones when the kernel is too small)."""
    s = f32(smoothness * F(50))
    if s < F("0.1"):
        return dir_x, dir_y, u
    radius = int(np.ceil(s))
    sigma = f32(s * F("0.33333334"))
    two_sigma_sq = f32((F(2) * sigma) * sigma)
    weights = [expf(f32(-(F(k) * F(k)) / two_sigma_sq)) for k in range(radius + 1)]
    height, width = dir_x.shape

    def one_pass(grids, axis):
        size = grids[0].shape[axis]
        sums = [np.zeros_like(g) for g in grids]
        weight_sum = F(0)
        for k in range(-radius, radius + 1):
            w = weights[abs(k)]
            idx = np.clip(np.arange(size) + k, 0, size - 1)
            for j, g in enumerate(grids):
                tap = g[:, idx] if axis == 1 else g[idx, :]
                sums[j] = f32(sums[j] + w * tap)
            weight_sum = f32(weight_sum + w)
        f = F(1) / weight_sum
        return [f32(f * total) for total in sums]

    copy = one_pass([dir_x, dir_y, u], axis=1)   # horizontal, field -> copy
    out = one_pass(copy, axis=0)                 # vertical, copy -> field
    return out[0], out[1], out[2]


# ---------------------------------------------------------------------------------------------
# Blur pass.

class Settings:
    FIELDS = ("samples", "amount", "taper", "start_blur", "end_blur", "start_fall_off", "end_fall_off",
              "bidirectional", "not_reversed", "dynamic_sampling", "smoothness", "ignore_alpha")

    def __init__(self, **kw):
        self.samples = 16
        self.amount = F(500)
        self.taper = F(1)
        self.start_blur = F(100)
        self.end_blur = F(100)
        self.start_fall_off = F(0)
        self.end_fall_off = F(100)
        self.bidirectional = False
        self.not_reversed = True
        self.dynamic_sampling = True
        self.smoothness = F("0.5")
        self.ignore_alpha = False
        for key, value in kw.items():
            if key not in self.FIELDS:
                raise KeyError(key)
            setattr(self, key, value)
        for key in ("amount", "taper", "start_blur", "end_blur", "start_fall_off", "end_fall_off", "smoothness"):
            setattr(self, key, F(getattr(self, key)))

    def describe(self):
        return " ".join("%s=%s" % (k, getattr(self, k)) for k in self.FIELDS)


def sample_count(st, reach):
    """Per-pixel sample count for an array of reaches."""
    if not st.dynamic_sampling:
        n = min(st.samples, 32)
        n = max(n, 1)
        return np.full(reach.shape, n, np.int64)
    S = F(st.samples)
    q = f32(S * F("0.0625"))
    with np.errstate(divide="ignore"):
        f = f32(F("1.5") / np.sqrt(q))
    if f > F(3):
        f = F(3)
    if f < F("0.5"):
        f = F("0.5")
    count = f32(np.ceil(f32(reach / f)))
    lo = int(np.trunc(f32(((q + F(1)) * F("0.15")) * S)))
    lo = max(lo, 1)
    hi = int(np.trunc(f32(((q + F(1)) * F("1.5")) * S)))
    if st.bidirectional:
        count = f32(np.ceil(f32(count * F("0.75"))))
        count = np.maximum(count, F(1))
    count = count.astype(np.int64)
    return np.maximum(lo, np.minimum(count, hi))


class _PowCache:
    def __init__(self):
        self.table = {}

    def __call__(self, base, exponent):
        out = np.empty_like(base)
        ebits = int(exponent.view(np.uint32))
        for value in np.unique(base):
            key = (int(value.view(np.uint32)), ebits)
            if key not in self.table:
                self.table[key] = powf(value, exponent)
            out[base == value] = self.table[key]
        return out


POW = _PowCache()


def blur_pass(depth, image, width, height, dir_x, dir_y, u, st):
    """Returns (output image (H, W, 4) of the depth's dtype, per-pixel details for diagnostics)."""
    count = width * height
    dx, dy, uu = dir_x.ravel(), dir_y.ravel(), u.ravel()
    xs = np.tile(np.arange(width, dtype=np.float32), height)
    ys = np.repeat(np.arange(height, dtype=np.float32), width)

    s_start = f32(st.start_blur * F("0.01"))
    s_end = f32(st.end_blur * F("0.01"))
    if st.not_reversed:
        s_start = f32(st.end_blur * F("0.01"))
        s_end = f32(st.start_blur * F("0.01"))
    f_start = f32(st.start_fall_off * F("0.01"))
    f_end = f32(st.end_fall_off * F("0.01"))
    span = f32(f_end - f_start)

    if span > F("0.001"):
        t = f32((uu - f_start) / span)
        ramp = f32((F(1) - t) * s_start + t * s_end)
        s = f32(np.where(uu < f_start, s_start, np.where(uu > f_end, s_end, ramp)))
    else:
        s = np.full(count, f32((s_end + s_start) * F("0.5")), np.float32)

    passed = s <= F("0.001")
    length = f32(np.sqrt(dy * dy + dx * dx))
    passed |= length < F("1e-8")
    reach = f32((length * st.amount) * s)
    passed |= reach < F("0.01")

    n = np.where(passed, 0, sample_count(st, reach))
    vx = f32((dx * s) * reach)
    vy = f32((dy * s) * reach)

    with np.errstate(divide="ignore"):
        n_f = n.astype(np.float32)
        inv_n = f32(F(1) / n_f)
        two_over_n = f32(F(2) / n_f)

    sum_r = np.zeros(count, np.float32)
    sum_g = np.zeros(count, np.float32)
    sum_b = np.zeros(count, np.float32)
    sum_a = np.zeros(count, np.float32)
    sum_w = np.zeros(count, np.float32)

    for i in range(int(n.max()) if count else 0):
        act = np.nonzero(n > i)[0]
        p = F(i) + F("0.5")
        if st.bidirectional:
            pos = f32(two_over_n[act] * p - F(1))
        elif not st.not_reversed:
            pos = f32(p * inv_n[act])
        else:
            pos = f32(p * inv_n[act] - F(1))
        sx = np.trunc(f32((vx[act] * pos + xs[act]) + F("0.5"))).astype(np.int64)
        sy = np.trunc(f32((vy[act] * pos + ys[act]) + F("0.5"))).astype(np.int64)
        sx = np.clip(sx, 0, width - 1)
        sy = np.clip(sy, 0, height - 1)
        if st.taper > F(0):
            w = POW(f32(F(1) - np.abs(pos)), st.taper)
        else:
            w = np.ones(len(act), np.float32)
        px = image[sy, sx].astype(np.float32)
        a, r, g, b = px[:, 0], px[:, 1], px[:, 2], px[:, 3]
        if st.ignore_alpha:
            use = ~(a < depth.ignore_threshold)
            act, w, a, r, g, b = act[use], w[use], a[use], r[use], g[use], b[use]
        else:
            pre = a > F(0)
            o = a if depth.is_float else f32(a * depth.scale)
            r = f32(np.where(pre, r * o, r))
            g = f32(np.where(pre, g * o, g))
            b = f32(np.where(pre, b * o, b))
        sum_r[act] = f32(sum_r[act] + r * w)
        sum_g[act] = f32(sum_g[act] + g * w)
        sum_b[act] = f32(sum_b[act] + b * w)
        sum_a[act] = f32(sum_a[act] + a * w)
        sum_w[act] = f32(sum_w[act] + w)

    passed |= sum_w <= F(0)
    done = ~passed
    with np.errstate(divide="ignore", invalid="ignore", over="ignore"):
        k = f32(F(1) / sum_w[done])
        mean_r = f32(k * sum_r[done])
        mean_g = f32(k * sum_g[done])
        mean_b = f32(k * sum_b[done])
        mean_a = f32(k * sum_a[done])
        if not st.ignore_alpha:
            if depth.is_float:
                unpre = mean_a > F("0.001")
                m = f32(F(1) / mean_a)
            else:
                opacity = f32(mean_a * depth.scale)
                unpre = (mean_a > F(0)) & (opacity > F("0.001"))
                m = f32(F(1) / opacity)
            mean_r = f32(np.where(unpre, mean_r * m, mean_r))
            mean_g = f32(np.where(unpre, mean_g * m, mean_g))
            mean_b = f32(np.where(unpre, mean_b * m, mean_b))

    out = image[:height, :width].reshape(count, 4).copy()
    values = np.stack([mean_a, mean_r, mean_g, mean_b], axis=1)
    if depth.is_float:
        out[done] = values
    else:
        v = f32(values + F("0.5"))
        v = f32(np.where(v < F(0), F(0), v))
        v = f32(np.where(v > depth.maximum, depth.maximum, v))
        out[done] = np.trunc(v).astype(depth.dtype)

    details = dict(u=uu, dir_x=dx, dir_y=dy, s=s, length=length, reach=reach, n=n, passed=passed,
                   sum_r=sum_r, sum_g=sum_g, sum_b=sum_b, sum_a=sum_a, sum_w=sum_w)
    return out.reshape(height, width, 4), details


class PathField:
    """The stages shared by every depth: steps, samples and the (possibly smoothed) field."""

    def __init__(self, vertices, width, height, st):
        self.steps = segment_step_count(st.dynamic_sampling, st.samples, st.amount, width, height)
        self.samples = tessellate(vertices, self.steps)
        dir_x, dir_y, u = build_field(self.samples, width, height)
        if st.smoothness > F(0):
            dir_x, dir_y, u = smooth_field(dir_x, dir_y, u, st.smoothness)
        self.dir_x, self.dir_y, self.u = dir_x, dir_y, u


def reference_engine(depth, field, image, width, height, st):
    out, details = blur_pass(depth, image, width, height, field.dir_x, field.dir_y, field.u, st)
    details["steps"] = field.steps
    details["sample_count"] = len(field.samples)
    return out, details


# ---------------------------------------------------------------------------------------------
# Scenes.

def vtx(x, y, tin=None, tout=None):
    """A vertex; handles default to the vertex itself (no handle)."""
    tin = tin if tin is not None else (x, y)
    tout = tout if tout is not None else (x, y)
    return (float(x), float(y), float(tin[0]), float(tin[1]), float(tout[0]), float(tout[1]))


def path_straight_bare(w, h):
    return [vtx(3.25, 4.5), vtx(w - 5.5, h - 3.75)]


def path_straight_handles(w, h):
    ax, ay, bx, by = 2.0, h * 0.5 + 0.3, w - 3.0, h * 0.25
    return [vtx(ax, ay, tout=(ax + (bx - ax) / 3, ay + (by - ay) / 3)),
            vtx(bx, by, tin=(ax + 2 * (bx - ax) / 3, ay + 2 * (by - ay) / 3))]


def path_vertical(w, h):
    # Integer and half-integer coordinates: many pixels lie exactly between two samples.
    return [vtx(w // 2 + 0.5, 1), vtx(w // 2 + 0.5, h - 2)]


def path_horizontal(w, h):
    # Length 32 with handles on the vertices: tangents come out as (1, 0) or a hair under it.
    return [vtx(4, 6), vtx(36, 6)]


def path_vertical_16(w, h):
    return [vtx(12, 2), vtx(12, 18)]


def path_s_curve(w, h):
    return [vtx(2.1, h - 3.3, tout=(w * 0.2, 1.7)),
            vtx(w * 0.5, h * 0.5, tin=(w * 0.3, h * 0.9), tout=(w * 0.7, h * 0.1)),
            vtx(w - 2.6, 3.9, tin=(w * 0.8, h - 1.2))]


def path_loop(w, h):
    # Closed by its vertex list: the last vertex repeats the first.
    cx, cy, rx, ry, k = w * 0.5, h * 0.5, w * 0.35, h * 0.35, 0.5523
    return [vtx(cx + rx, cy, tin=(cx + rx, cy - k * ry), tout=(cx + rx, cy + k * ry)),
            vtx(cx, cy + ry, tin=(cx + k * rx, cy + ry), tout=(cx - k * rx, cy + ry)),
            vtx(cx - rx, cy, tin=(cx - rx, cy + k * ry), tout=(cx - rx, cy - k * ry)),
            vtx(cx, cy - ry, tin=(cx - k * rx, cy - ry), tout=(cx + k * rx, cy - ry)),
            vtx(cx + rx, cy, tin=(cx + rx, cy - k * ry), tout=(cx + rx, cy + k * ry))]


def path_degenerate_middle(w, h):
    # The middle segment has four equal control points and yields no sample.
    return [vtx(1.5, 2.5, tout=(w * 0.3, 0.0)), vtx(w * 0.45, h * 0.55), vtx(w * 0.45, h * 0.55),
            vtx(w - 1.0, h - 2.0, tin=(w * 0.9, h * 0.2))]


def path_outside(w, h):
    return [vtx(-7.3, h * 0.8, tout=(w * 0.3, h + 9.0)), vtx(w + 6.2, h * 0.1, tin=(w * 0.7, -12.5))]


def path_tiny(w, h):
    return [vtx(w * 0.5, h * 0.5, tout=(w * 0.5 + 3.0, h * 0.5 - 2.0)), vtx(w * 0.5 + 0.5, h * 0.5,
                                                                          tin=(w * 0.5 - 2.5, h * 0.5 + 2.0))]


def path_cusp(w, h):
    # Crossed handles make the curve loop over itself and turn sharply.
    return [vtx(2.0, 2.0, tout=(w + 4.0, h + 2.0)), vtx(w - 3.0, 3.0, tin=(-4.0, h + 1.0))]


def path_zigzag(w, h):
    rng = np.random.default_rng(4242)
    pts = []
    for i in range(6):
        x = 1.0 + (w - 2.0) * i / 5.0 + rng.uniform(-1, 1)
        y = (2.0 if i % 2 == 0 else h - 3.0) + rng.uniform(-1, 1)
        pts.append(vtx(x, y, tin=(x - rng.uniform(0, 5), y + rng.uniform(-4, 4)),
                       tout=(x + rng.uniform(0, 5), y + rng.uniform(-4, 4))))
    return pts


def path_random(seed):
    def make(w, h):
        rng = np.random.default_rng(seed)
        pts = []
        for _ in range(int(rng.integers(2, 6))):
            x, y = rng.uniform(-3, w + 3), rng.uniform(-3, h + 3)
            if rng.random() < 0.3:
                pts.append(vtx(x, y))
            else:
                pts.append(vtx(x, y, tin=(x + rng.normal(0, 6), y + rng.normal(0, 6)),
                               tout=(x + rng.normal(0, 6), y + rng.normal(0, 6))))
        return pts
    return make


def amount(blur_amount):
    return F(5) * F(blur_amount)   # the front end's scaling at full resolution


def taper(value):
    return F(value) * F("0.1")


class Scene:
    def __init__(self, name, size, path, image="mixed", extra=(0, 0), bottom_up=False, seed=None, **settings):
        self.name = name
        self.width, self.height = size
        self.path = path
        self.image = image
        self.extra = extra          # input image larger than the output by (columns, rows)
        self.bottom_up = bottom_up  # input rows stored bottom-up (negative stride)
        self.seed = seed if seed is not None else sum(name.encode()) * 7919
        self.settings = Settings(**settings)


def fixed_scenes():
    return [
        Scene("defaults-s-curve", (32, 24), path_s_curve),
        Scene("defaults-straight-bare", (24, 16), path_straight_bare),
        Scene("defaults-opaque-blocks", (28, 20), path_zigzag, image="blocks"),
        Scene("ramp-straight-handles", (30, 20), path_straight_handles, amount=amount(4), start_blur=100,
              end_blur=0, smoothness=0, taper=0, dynamic_sampling=False, samples=16),
        Scene("ramp-straight-handles-reverse", (30, 20), path_straight_handles, amount=amount(4), start_blur=100,
              end_blur=0, smoothness=0, taper=0, dynamic_sampling=False, samples=16, not_reversed=False),
        Scene("ramp-bare-reverse-fall-offs", (26, 18), path_straight_bare, amount=amount(3), start_blur=30,
              end_blur=90, start_fall_off=20, end_fall_off=80, not_reversed=False, smoothness=0),
        Scene("ramp-bare-fall-offs", (26, 18), path_straight_bare, amount=amount(3), start_blur=30, end_blur=90,
              start_fall_off=20, end_fall_off=80, smoothness=0),
        Scene("crossed-fall-offs", (30, 22), path_s_curve, amount=amount(5), start_blur=80, end_blur=20,
              start_fall_off=70, end_fall_off=30, taper=taper(10)),
        Scene("equal-fall-offs", (30, 22), path_zigzag, amount=amount(5), start_blur=10, end_blur=60,
              start_fall_off=50, end_fall_off=50, smoothness=F("0.123")),
        Scene("narrow-fall-off-span", (30, 22), path_s_curve, amount=amount(6), start_blur=100, end_blur=5,
              start_fall_off=50, end_fall_off=F("50.1"), smoothness=0),
        Scene("half-strength", (32, 20), path_straight_bare, amount=amount(8), start_blur=50, end_blur=50,
              smoothness=0, taper=0),
        Scene("bidirectional-dyn16", (34, 24), path_s_curve, bidirectional=True, amount=amount(2.4),
              taper=taper(1)),
        Scene("bidirectional-dyn4-one-sample", (24, 16), path_straight_handles, bidirectional=True, samples=4,
              amount=F(3), smoothness=0),
        Scene("bidirectional-dyn4-one-sample-ignore-alpha", (24, 16), path_straight_handles, bidirectional=True,
              samples=4, amount=F(3), smoothness=0, ignore_alpha=True),
        Scene("bidirectional-reverse-taper25", (30, 24), path_loop, bidirectional=True, not_reversed=False,
              amount=amount(3), taper=taper(25), samples=33),
        Scene("dyn64-taper10", (40, 28), path_s_curve, samples=64, amount=amount(8), taper=taper(10)),
        Scene("dyn64-bidirectional-long", (36, 24), path_zigzag, samples=64, amount=amount(200),
              bidirectional=True, smoothness=1),
        Scene("dyn4-short", (28, 18), path_cusp, samples=4, amount=amount(1.7), taper=0),
        Scene("dyn7-odd", (28, 18), path_s_curve, samples=7, amount=amount(5), taper=taper(3)),
        Scene("dyn45-16bit-sums", (30, 20), path_straight_handles, samples=45, amount=amount(30), taper=0,
              image="blocks"),
        Scene("fixed64", (32, 22), path_s_curve, dynamic_sampling=False, samples=64, amount=amount(6),
              taper=taper(100)),
        Scene("fixed4", (32, 22), path_zigzag, dynamic_sampling=False, samples=4, amount=amount(3),
              taper=taper(3.7)),
        Scene("fixed16-taper0-opaque", (30, 20), path_loop, dynamic_sampling=False, samples=16,
              amount=amount(5), taper=0, image="opaque"),
        Scene("smooth-0.123-zigzag", (36, 26), path_zigzag, smoothness=F("0.123"), amount=amount(4)),
        Scene("smooth-1-loop", (30, 24), path_loop, smoothness=1, amount=amount(6)),
        Scene("smooth-0.002-underflow", (26, 18), path_s_curve, smoothness=F("0.002"), amount=amount(4)),
        Scene("smooth-0.001-off", (26, 18), path_s_curve, smoothness=F("0.001"), amount=amount(4)),
        Scene("no-blur-both-zero", (24, 16), path_s_curve, start_blur=0, end_blur=0),
        Scene("amount-zero", (24, 16), path_s_curve, amount=0),
        Scene("ignore-alpha-sparse", (30, 22), path_s_curve, image="sparse", ignore_alpha=True,
              amount=amount(4)),
        Scene("ignore-alpha-clear", (26, 18), path_zigzag, image="clear", ignore_alpha=True, amount=amount(4)),
        Scene("transparent-colour-premultiply", (26, 18), path_zigzag, image="clear", amount=amount(4)),
        Scene("sparse-premultiply", (30, 22), path_loop, image="sparse", amount=amount(3), taper=taper(5)),
        Scene("tiny-segment", (24, 18), path_tiny, amount=amount(5)),
        Scene("degenerate-middle-segment", (32, 22), path_degenerate_middle, amount=amount(5), smoothness=0,
              start_blur=100, end_blur=10),
        Scene("path-outside-image", (30, 20), path_outside, amount=amount(4)),
        Scene("vertical-ties", (25, 17), path_vertical, amount=amount(3), smoothness=0, dynamic_sampling=False),
        Scene("cusp-bidirectional", (28, 22), path_cusp, amount=amount(4), bidirectional=True, samples=24),
        # Exact set-ups: unit strength along an axis and sample offsets of whole half pixels put every
        # sample on a rounding boundary, so a direction or length one unit in the last place off, or a
        # smoothing that does not return a constant field exactly as computed, moves pixels.
        Scene("boundary-offsets-horizontal", (40, 16), path_horizontal, dynamic_sampling=False, samples=4,
              amount=F(4), smoothness=0, taper=0),
        Scene("boundary-offsets-horizontal-reverse", (40, 16), path_horizontal, dynamic_sampling=False,
              samples=4, amount=F(4), smoothness=0, not_reversed=False, taper=taper(10)),
        Scene("boundary-offsets-horizontal-smooth", (40, 16), path_horizontal, dynamic_sampling=False,
              samples=4, amount=F(4), smoothness=F("0.37"), taper=0),
        Scene("boundary-offsets-horizontal-smooth-1", (40, 16), path_horizontal, dynamic_sampling=False,
              samples=8, amount=F(8), smoothness=1, taper=0),
        Scene("boundary-offsets-vertical-bidirectional", (24, 20), path_vertical_16, dynamic_sampling=False,
              samples=4, amount=F(2), bidirectional=True, smoothness=F("0.2"), taper=0),
        # 32 steps on a 32-pixel line: t and u are exact binary fractions and strength equals u, so
        # sample offsets land on rounding boundaries wherever the count is a power of two.
        Scene("dyadic-strength-ramp", (40, 16), path_horizontal, samples=4, amount=F(72), start_blur=100,
              end_blur=0, smoothness=0, taper=0),
        Scene("dyadic-strength-ramp-bidirectional", (40, 16), path_horizontal, samples=4, amount=F(72),
              start_blur=100, end_blur=0, smoothness=0, taper=0, bidirectional=True),
        # Larger images with a steep strength ramp over a narrow band of u: a difference in the last
        # place of u, of the smoothing or of the strength is magnified a hundredfold into the sample
        # positions, where it shows as soon as one sample crosses a pixel boundary.
        Scene("steep-ramp-zigzag", (160, 120), path_zigzag, amount=amount(12), start_blur=100, end_blur=0,
              start_fall_off=40, end_fall_off=41, smoothness=F("0.1"), taper=0),
        Scene("steep-ramp-s-curve-bidirectional", (160, 120), path_s_curve, amount=amount(12), start_blur=30,
              end_blur=90, start_fall_off=60, end_fall_off=F("60.5"), smoothness=F("0.3"), taper=0,
              bidirectional=True),
        Scene("steep-ramp-loop-reverse", (120, 90), path_loop, amount=amount(10), start_blur=85, end_blur=15,
              start_fall_off=30, end_fall_off=F("31.5"), smoothness=F("0.17"), taper=taper(4),
              not_reversed=False, samples=40),
        Scene("larger-input-bottom-up", (28, 20), path_s_curve, extra=(5, 3), bottom_up=True, amount=amount(4)),
        Scene("larger-input-padded", (28, 20), path_zigzag, extra=(3, 4), amount=amount(5), samples=20),
    ]


def random_scenes(count):
    rng = np.random.default_rng(20240611)
    scenes = []
    for i in range(count):
        w, h = int(rng.integers(24, 41)), int(rng.integers(16, 29))
        fall_a, fall_b = (float(v) for v in rng.uniform(0, 100, 2))
        scenes.append(Scene(
            "random-%d" % i, (w, h), path_random(1000 + i),
            image=str(rng.choice(["mixed", "mixed", "opaque", "sparse", "blocks"])),
            extra=(int(rng.integers(0, 3)), int(rng.integers(0, 3))), bottom_up=bool(rng.random() < 0.3),
            samples=int(rng.integers(4, 65)), amount=amount(float(rng.uniform(0, 12))),
            taper=taper(float(rng.choice([0, rng.uniform(0, 100)]))),
            start_blur=F(float(rng.uniform(0, 100))), end_blur=F(float(rng.uniform(0, 100))),
            start_fall_off=F(fall_a), end_fall_off=F(fall_b if rng.random() < 0.8 else fall_a),
            bidirectional=bool(rng.random() < 0.4), not_reversed=bool(rng.random() < 0.5),
            dynamic_sampling=bool(rng.random() < 0.6),
            smoothness=F(float(rng.choice([0, 0, rng.uniform(0, 0.3), rng.uniform(0, 1)]))),
            ignore_alpha=bool(rng.random() < 0.4)))
    return scenes


# ---------------------------------------------------------------------------------------------
# Test images.

def make_image(depth, kind, w, h, rng):
    shape = (h, w)
    if depth is DEPTH_FLOAT:
        return _float_image(kind, shape, rng)
    top = 255 if depth is DEPTH_8 else 65535
    colour = rng.integers(0, top + 1, size=shape + (3,))
    if depth is DEPTH_16:
        near_top = rng.random(shape + (3,))
        colour = np.where(near_top < 0.4, rng.integers(65000, 65536, size=shape + (3,)), colour)
        colour = np.where(near_top > 0.95, 65535, colour)
    alpha = rng.integers(0, top + 1, size=shape)
    cat = rng.random(shape)
    if kind == "mixed":
        alpha = np.where(cat < 0.35, top, alpha)
        alpha = np.where((cat >= 0.35) & (cat < 0.5), 0, alpha)
        if depth is DEPTH_8:
            alpha = np.where((cat >= 0.5) & (cat < 0.6), rng.integers(1, 4, size=shape), alpha)
        else:
            small = rng.choice([1, 2, 40, 65, 66, 67, 511, 512, 513], size=shape)
            alpha = np.where((cat >= 0.5) & (cat < 0.65), small, alpha)
    elif kind == "opaque":
        alpha = np.full(shape, top)
    elif kind == "sparse":
        alpha = np.where(cat < 0.15, top, np.where(cat < 0.25, alpha, 0))
    elif kind == "clear":
        faint = rng.integers(1, 4, size=shape) if depth is DEPTH_8 else rng.choice([1, 65, 66, 511, 512, 600], size=shape)
        alpha = np.where(cat < 0.85, 0, faint)
    elif kind == "blocks":
        alpha = np.full(shape, top)
        colour = _blocks(shape, rng, rng.integers(0, top + 1, size=(6, 3)) if depth is DEPTH_8
                         else rng.integers(64000, 65536, size=(6, 3)), top)
    else:
        raise ValueError(kind)
    image = np.concatenate([alpha[..., None], colour], axis=2)
    return image.astype(depth.dtype)


def _blocks(shape, rng, palette, top):
    h, w = shape
    palette = palette.copy()
    palette[0] = (top, top, top)
    palette[1] = (top, 0, top)
    out = np.empty(shape + (3,), palette.dtype)
    xs = sorted(rng.integers(1, w, size=2))
    ys = sorted(rng.integers(1, h, size=1))
    index = 0
    for y0, y1 in zip([0] + ys, ys + [h]):
        for x0, x1 in zip([0] + xs, xs + [w]):
            out[y0:y1, x0:x1] = palette[index % len(palette)]
            index += 1
    return out


def _float_image(kind, shape, rng):
    colour = rng.uniform(-0.5, 2.0, size=shape + (3,))
    colour = np.where(rng.random(shape + (3,)) < 0.5, rng.random(shape + (3,)), colour)
    alpha = rng.random(shape)
    cat = rng.random(shape)
    if kind == "mixed":
        alpha = np.where(cat < 0.35, 1.0, alpha)
        alpha = np.where((cat >= 0.35) & (cat < 0.5), 0.0, alpha)
        alpha = np.where((cat >= 0.5) & (cat < 0.56), rng.choice([0.0005, 0.001, 0.0011, 0.002], size=shape), alpha)
        alpha = np.where((cat >= 0.56) & (cat < 0.61), rng.uniform(1.0, 2.0, size=shape), alpha)
        alpha = np.where((cat >= 0.61) & (cat < 0.66), rng.uniform(-0.5, 0.0, size=shape), alpha)
    elif kind == "opaque":
        alpha = np.ones(shape)
    elif kind == "sparse":
        alpha = np.where(cat < 0.15, 1.0, np.where(cat < 0.25, alpha, 0.0))
    elif kind == "clear":
        alpha = np.where(cat < 0.85, 0.0, rng.choice([0.0005, 0.001, 0.003], size=shape))
    elif kind == "blocks":
        alpha = np.ones(shape)
        colour = _blocks(shape, rng, rng.random((6, 3)), 1.0)
    else:
        raise ValueError(kind)
    return np.concatenate([alpha[..., None], colour], axis=2).astype(np.float32)


# ---------------------------------------------------------------------------------------------
# Driver and comparison.

def pack_scene(depth, scene, vertices, image):
    st = scene.settings
    in_h, in_w = image.shape[:2]
    out = [b"STRC", struct.pack("=7i", depth.code, scene.width, scene.height, in_w, in_h, int(scene.bottom_up),
                                len(vertices))]
    out.append(struct.pack("=i6f3ifi", st.samples, st.amount, st.taper, st.start_blur, st.end_blur,
                           st.start_fall_off, st.end_fall_off, int(st.bidirectional), int(st.not_reversed),
                           int(st.dynamic_sampling), st.smoothness, int(st.ignore_alpha)))
    for v in vertices:
        out.append(struct.pack("=6d", *v))
    out.append(np.ascontiguousarray(image).tobytes())
    return b"".join(out)


def show_pixel(depth, values):
    if depth.is_float:
        return "(" + ", ".join("%r [%08x]" % (float(v), int(np.float32(v).view(np.uint32))) for v in values) + ")"
    return "(" + ", ".join(str(int(v)) for v in values) + ")"


def compare(depth, scene, engine_bytes, expected, details):
    h, w = scene.height, scene.width
    want = expected.tobytes()
    if engine_bytes == want:
        return None
    if len(engine_bytes) != len(want):
        return "engine wrote %d bytes, expected %d" % (len(engine_bytes), len(want))
    got = np.frombuffer(engine_bytes, dtype=depth.dtype).reshape(h, w, 4)
    differs = np.any(got.view(np.uint8).reshape(h, w, -1) != expected.view(np.uint8).reshape(h, w, -1), axis=2)
    ys, xs = np.nonzero(differs)
    y, x = int(ys[0]), int(xs[0])
    i = y * w + x
    d = {k: v[i] for k, v in details.items() if isinstance(v, np.ndarray)}
    return ("%d of %d pixels differ; first at (x=%d, y=%d): engine %s, reference %s (ARGB)\n"
            "      reference at that pixel: u=%r dir=(%r, %r) s=%r L=%r reach=%r n=%d passed=%s "
            "sums RGBA/W=(%r, %r, %r, %r / %r); steps=%d samples=%d"
            % (len(xs), h * w, x, y, show_pixel(depth, got[y, x]), show_pixel(depth, expected[y, x]),
               float(d["u"]), float(d["dir_x"]), float(d["dir_y"]), float(d["s"]), float(d["length"]),
               float(d["reach"]), int(d["n"]), bool(d["passed"]), float(d["sum_r"]), float(d["sum_g"]),
               float(d["sum_b"]), float(d["sum_a"]), float(d["sum_w"]), details["steps"],
               details["sample_count"]))


def main():
    parser = argparse.ArgumentParser(description="Compares the engine's output bytes with a float32 reference.")
    parser.add_argument("--driver", required=True, help="path of the engine_driver program")
    parser.add_argument("--only", default="", help="run only the scenes whose name contains this text")
    parser.add_argument("--random", type=int, default=30, help="number of random scenes (default 30)")
    parser.add_argument("--list", action="store_true", help="list the scenes and exit")
    args = parser.parse_args()

    scenes = [s for s in fixed_scenes() + random_scenes(args.random) if args.only in s.name]
    if args.list:
        for s in scenes:
            print("%-48s %dx%d %s" % (s.name, s.width, s.height, s.settings.describe()))
        return 0
    if not scenes:
        print("compare_engine: no scene matches %r" % args.only, file=sys.stderr)
        return 1

    if not os.access(args.driver, os.X_OK):
        print("compare_engine: cannot run the driver %s" % args.driver, file=sys.stderr)
        return 1

    started = time.monotonic()
    failures = 0
    checks = 0
    for scene in scenes:
        vertices = scene.path(scene.width, scene.height)
        field = PathField(vertices, scene.width, scene.height, scene.settings)
        for depth in DEPTHS:
            rng = np.random.default_rng([scene.seed, depth.code])
            image = make_image(depth, scene.image, scene.width + scene.extra[0], scene.height + scene.extra[1], rng)
            expected, details = reference_engine(depth, field, image, scene.width, scene.height, scene.settings)
            run = subprocess.run([args.driver], input=pack_scene(depth, scene, vertices, image),
                                 capture_output=True)
            checks += 1
            label = "%s [%s]" % (scene.name, depth.name)
            if run.returncode != 0:
                failures += 1
                print("FAIL %s: driver exited with %d: %s" % (label, run.returncode,
                                                             run.stderr.decode(errors="replace").strip()))
                continue
            problem = compare(depth, scene, run.stdout, expected, details)
            if problem:
                failures += 1
                print("FAIL %s: %s\n      settings: %s" % (label, problem, scene.settings.describe()))
            else:
                blurred = int(np.count_nonzero(~details["passed"]))
                print("ok   %s: %d of %d pixels blurred, %d path samples"
                      % (label, blurred, scene.width * scene.height, details["sample_count"]))
    elapsed = time.monotonic() - started
    print("%d of %d scene/depth checks match the reference (%.1f s)" % (checks - failures, checks, elapsed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
