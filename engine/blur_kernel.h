// The per-pixel arithmetic of the blur: strength from the path position, the pass-through
// tests, the sample count, the step vector, sample positions and taper weights. Kept apart
// from any loop so that every way of walking the image shares exactly these operations; the
// vector loops restate them lane by lane against the same named thresholds.
#pragma once

#include <cmath>
#include <cstdint>

#include "blur_thresholds.h"
#include "exact_maths.h"
#include "smeartrace_engine.h"

namespace smeartrace {

// Values fixed for a whole render.
struct BlurConstants {
  float s_start, s_end;  // strength at the start and end of the ramp, after the Reverse exchange
  float f_start, f_end, span;
  // Dynamic sampling bounds, from `samples` alone.
  float spacing;         // pixels per sample, within [0.5, 3]
  float lo, hi;          // least and most samples, whole numbers
};

inline BlurConstants MakeBlurConstants(const BlurSettings& s) {
  BlurConstants c{};
  c.s_start = s.start_blur * 0.01f;
  c.s_end = s.end_blur * 0.01f;
  if (s.not_reversed) {
    c.s_start = s.end_blur * 0.01f;
    c.s_end = s.start_blur * 0.01f;
  }
  c.f_start = s.start_fall_off * 0.01f;
  c.f_end = s.end_fall_off * 0.01f;
  c.span = c.f_end - c.f_start;

  const float S = static_cast<float>(s.samples);
  const float q = S * 0.0625f;
  float f = 1.5f / std::sqrt(q);
  if (f > 3.0f) f = 3.0f;
  if (f < 0.5f) f = 0.5f;
  c.spacing = f;
  c.lo = std::trunc(((q + 1.0f) * 0.15f) * S);
  if (c.lo < 1.0f) c.lo = 1.0f;
  c.hi = std::trunc(((q + 1.0f) * 1.5f) * S);
  return c;
}

// Strength of the smear at path position u.
inline float Strength(const BlurConstants& c, float u) {
  if (c.span > kLeastRampSpan) {
    if (u < c.f_start) return c.s_start;
    if (u > c.f_end) return c.s_end;
    const float t = (u - c.f_start) / c.span;
    return (1.0f - t) * c.s_start + t * c.s_end;
  }
  return (c.s_end + c.s_start) * 0.5f;
}

// Converts a whole-number float count to an int without leaving the int range; NaN gives 1.
inline int32_t CountToInt(float v) {
  if (!(v >= 1.0f)) return 1;
  if (v >= kLargestIntFloat) return kLargestIntFromFloat;
  return static_cast<int32_t>(v);
}

// Number of samples of every pixel when dynamic sampling is off.
inline int32_t FixedSampleCount(const BlurSettings& s) {
  int32_t n = s.samples;
  if (n > kMostFixedSamples) n = kMostFixedSamples;
  if (n < 1) n = 1;
  return n;
}

// Number of samples for a pixel whose reach is `reach` pixels.
inline int32_t SampleCount(const BlurConstants& c, const BlurSettings& s, float reach) {
  if (!s.dynamic_sampling) return FixedSampleCount(s);
  // Whole numbers held in floats: the same values as the integer form wherever that is
  // representable, and nothing out of range ever reaches an integer conversion.
  float count = std::ceil(reach / c.spacing);
  if (s.bidirectional) {
    count = std::ceil(count * 0.75f);
    if (count < 1.0f) count = 1.0f;
  }
  const float capped = count < c.hi ? count : c.hi;
  return CountToInt(c.lo > capped ? c.lo : capped);
}

// What the blur does at one pixel, or nothing (pass through).
struct PixelPlan {
  int32_t n;
  float vx, vy;  // step vector, pixels
};

inline bool PlanPixel(const BlurConstants& c, const BlurSettings& s, float dx, float dy, float u, PixelPlan& plan) {
  const float strength = Strength(c, u);
  if (strength <= kLeastStrength) return false;
  const float length = std::sqrt(dy * dy + dx * dx);
  if (length < kShortestDirection) return false;
  const float reach = (length * s.amount) * strength;
  if (reach < kShortestReach || !std::isfinite(reach)) return false;
  plan.n = SampleCount(c, s, reach);
  // Strength enters twice: once through reach and once more here.
  plan.vx = (dx * strength) * reach;
  plan.vy = (dy * strength) * reach;
  return std::isfinite(plan.vx) && std::isfinite(plan.vy);
}

// Position of sample i in units of the step vector: ahead (Reverse on), behind (Reverse off),
// or on both sides (bidirectional).
struct SamplePositions {
  float inv_n, two_over_n;
  bool bidirectional, not_reversed;

  SamplePositions(int32_t n, const BlurSettings& s)
      : inv_n(1.0f / static_cast<float>(n)),
        two_over_n(2.0f / static_cast<float>(n)),
        bidirectional(s.bidirectional),
        not_reversed(s.not_reversed) {}

  float operator()(int32_t i) const {
    const float p = static_cast<float>(i) + 0.5f;
    if (bidirectional) return two_over_n * p - 1.0f;
    if (not_reversed) return p * inv_n - 1.0f;
    return p * inv_n;
  }
};

// Image coordinate of a sample, clamped to [0, limit]. Truncation toward zero followed by the
// clamp, done so that no value outside the int range is ever converted.
inline int32_t SampleCoordinate(float step, float pos, int32_t pixel, int32_t limit) {
  const float v = (step * pos + static_cast<float>(pixel)) + 0.5f;
  if (!(v > 0.0f)) return 0;
  if (v >= kLargestIntFloat) return limit;
  const int32_t t = static_cast<int32_t>(v);
  return t > limit ? limit : t;
}

// The power is the engine's own, correctly rounded, so the weight is the same on every platform.
inline float TaperWeight(float pos, float taper) {
  if (taper > 0.0f) return PowF(1.0f - std::fabs(pos), taper);
  return 1.0f;
}

}  // namespace smeartrace
