// The literal blur's per-pixel steps, one pixel at a time: the constants of a render, the plan of
// a pixel, its sample positions, coordinates and taper weights. The arithmetic itself is
// pixel_arithmetic.h's, run on one lane; the fast schedule runs the same on several.
#pragma once

#include <cmath>
#include <cstdint>

#include "blur_thresholds.h"
#include "exact_maths.h"
#include "fast/lanes_scalar.h"
#include "pixel_arithmetic.h"
#include "smeartrace_engine.h"

namespace smeartrace {

// Number of samples of every pixel when dynamic sampling is off.
inline int32_t FixedSampleCount(const BlurSettings& s) {
  int32_t n = s.samples;
  if (n > kMostFixedSamples) n = kMostFixedSamples;
  if (n < 1) n = 1;
  return n;
}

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
  c.amount = s.amount;
  c.dynamic_sampling = s.dynamic_sampling;
  c.bidirectional = s.bidirectional;
  c.fixed_n = FixedSampleCount(s);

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
inline float Strength(const BlurConstants& c, float u) { return StrengthLanes<ScalarLanes>(c, u); }

// Converts a whole-number float count to an int without leaving the int range; NaN gives 1.
inline int32_t CountToInt(float v) { return CountLanes<ScalarLanes>(v); }

// Number of samples for a pixel whose reach is `reach` pixels.
inline int32_t SampleCount(const BlurConstants& c, float reach) { return SampleCountLanes<ScalarLanes>(c, reach); }

// What the blur does at one pixel, or nothing (pass through).
struct PixelPlan {
  int32_t n;
  float vx, vy;  // step vector, pixels
};

// False when the pixel passes through unchanged.
inline bool PlanPixel(const BlurConstants& c, float dx, float dy, float u, PixelPlan& plan) {
  PlanLanes<ScalarLanes>(c, dx, dy, u, plan.n, plan.vx, plan.vy);
  return plan.n > 0;
}

// Position of sample i in units of the step vector: ahead (Reverse on), behind (Reverse off),
// or on both sides (bidirectional).
struct SamplePositions {
  float scale;  // 1/n, or 2/n on both sides
  float shift;  // 1 behind or on both sides, 0 ahead

  SamplePositions(int32_t n, const BlurSettings& s)
      : scale((s.bidirectional ? 2.0f : 1.0f) / static_cast<float>(n)),
        shift(s.bidirectional || s.not_reversed ? 1.0f : 0.0f) {}

  float operator()(int32_t i) const {
    return SamplePositionLanes<ScalarLanes>(static_cast<float>(i) + 0.5f, scale, shift);
  }
};

// Image coordinate of a sample, clamped to [0, limit]. Truncation toward zero followed by the
// clamp, done so that no value outside the int range is ever converted.
inline int32_t SampleCoordinate(float step, float pos, int32_t pixel, int32_t limit) {
  return SampleCoordinateLanes<ScalarLanes>(step, pos, static_cast<float>(pixel), limit);
}

// The power is the engine's own, correctly rounded, so the weight is the same on every platform.
inline float TaperWeight(float pos, float taper) {
  if (taper > 0.0f) return PowF(1.0f - std::fabs(pos), taper);
  return 1.0f;
}

}  // namespace smeartrace
