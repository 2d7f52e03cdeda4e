// The per-pixel arithmetic of the field and the blur, written once over a lane type: the literal
// pass runs it on one lane (ScalarLanes), the fast schedule's loops on 4, 8 or 16 pixels at once
// (fast/lanes_*.h). A lane is always one pixel and performs exactly these operations in this
// order, so every lane width gives the same bits; the independent model in
// tests/reference/compare_engine.py checks the operations themselves.
//
// Templates over the lane type, plain records and constants only: the files compiled for one
// instruction set include this, and an inline function that is not a template over their own
// lane types could be linked into code that runs without that set (see fast/vector_loops.h).
#pragma once

#include <cstdint>

#include "blur_thresholds.h"

// The helpers run once per sample or per tap: a call there would spill every vector.
#define SMEARTRACE_HOT_INLINE __attribute__((always_inline)) inline

namespace smeartrace {

// What the plan of every pixel of a render reads (MakeBlurConstants, blur_kernel.h).
struct BlurConstants {
  float s_start, s_end;  // strength at the start and end of the ramp, after the Reverse exchange
  float f_start, f_end, span;
  float amount;
  bool dynamic_sampling, bidirectional;
  // Dynamic sampling bounds, from `samples` alone.
  float spacing;    // pixels per sample, within [0.5, 3]
  float lo, hi;     // least and most samples, whole numbers
  int32_t fixed_n;  // every pixel's count when dynamic sampling is off
};

// The squared length of (gx, gy), the y term first: the distance of the nearest-sample search
// and the length of a field direction.
template <class V>
SMEARTRACE_HOT_INLINE typename V::F SquaredLengthLanes(typename V::F gy, typename V::F gx) {
  return V::Add(V::Mul(gy, gy), V::Mul(gx, gx));
}

// Strength of the smear at path position u.
template <class V>
SMEARTRACE_HOT_INLINE typename V::F StrengthLanes(const BlurConstants& c, typename V::F u) {
  using F = typename V::F;
  if (c.span > kLeastRampSpan) {
    const F t = V::Div(V::Sub(u, V::Set1(c.f_start)), V::Set1(c.span));
    const F ramp = V::Add(V::Mul(V::Sub(V::Set1(1.0f), t), V::Set1(c.s_start)), V::Mul(t, V::Set1(c.s_end)));
    return V::Select(V::Lt(u, V::Set1(c.f_start)), V::Set1(c.s_start),
                     V::Select(V::Gt(u, V::Set1(c.f_end)), V::Set1(c.s_end), ramp));
  }
  return V::Set1((c.s_end + c.s_start) * 0.5f);
}

// A whole-number count held in a float, as an int that never leaves the int range: below 1 and
// NaN give 1, counts from kLargestIntFloat on give kLargestIntFromFloat.
template <class V>
SMEARTRACE_HOT_INLINE typename V::I CountLanes(typename V::F v) {
  return V::SelectI(V::Ge(v, V::Set1(1.0f)),
                    V::SelectI(V::Ge(v, V::Set1(kLargestIntFloat)), V::ISet1(kLargestIntFromFloat), V::Trunc(v)),
                    V::ISet1(1));
}

// Samples of a pixel whose reach is `reach` pixels. Whole numbers held in floats: the same values
// as an integer form wherever that is representable, and nothing out of range reaches a conversion.
template <class V>
SMEARTRACE_HOT_INLINE typename V::I SampleCountLanes(const BlurConstants& c, typename V::F reach) {
  using F = typename V::F;
  if (!c.dynamic_sampling) return V::ISet1(c.fixed_n);
  F count = V::Ceil(V::Div(reach, V::Set1(c.spacing)));
  if (c.bidirectional) {
    count = V::Ceil(V::Mul(count, V::Set1(0.75f)));
    count = V::Select(V::Lt(count, V::Set1(1.0f)), V::Set1(1.0f), count);
  }
  const F capped = V::Select(V::Lt(count, V::Set1(c.hi)), count, V::Set1(c.hi));
  return CountLanes<V>(V::Select(V::Gt(V::Set1(c.lo), capped), V::Set1(c.lo), capped));
}

// What the blur does at a pixel with field direction (dx, dy) at path position u: n samples along
// the step vector (vx, vy), or n = 0 where the pixel passes through unchanged (strength, direction
// or reach too small, or a value that is not finite). Strength enters twice: once through reach
// and once more in the step.
template <class V>
SMEARTRACE_HOT_INLINE void PlanLanes(const BlurConstants& c, typename V::F dx, typename V::F dy, typename V::F u,
                                     typename V::I& n, typename V::F& vx, typename V::F& vy) {
  using F = typename V::F;
  using M = typename V::M;
  const F strength = StrengthLanes<V>(c, u);
  const F length = V::Sqrt(SquaredLengthLanes<V>(dy, dx));
  const F reach = V::Mul(V::Mul(length, V::Set1(c.amount)), strength);
  vx = V::Mul(V::Mul(dx, strength), reach);
  vy = V::Mul(V::Mul(dy, strength), reach);
  const F most = V::Set1(kLargestFinite), least = V::Set1(-kLargestFinite);
  auto finite = [&](F v) { return V::And(V::Ge(v, least), V::Le(v, most)); };
  M pass = V::Le(strength, V::Set1(kLeastStrength));
  pass = V::Or(pass, V::Lt(length, V::Set1(kShortestDirection)));
  pass = V::Or(pass, V::Lt(reach, V::Set1(kShortestReach)));
  pass = V::Or(pass, V::Not(V::And(finite(reach), V::And(finite(vx), finite(vy)))));
  n = V::SelectI(pass, V::ISet1(0), SampleCountLanes<V>(c, reach));
}

// Position of sample i of n in units of the step vector, from p = i + 0.5: p * scale - shift,
// with scale 1/n (2/n on both sides) and shift 1 behind the pixel or on both sides, 0 ahead
// (p * s - 0 is p * s, and the products commute exactly).
template <class V>
SMEARTRACE_HOT_INLINE typename V::F SamplePositionLanes(typename V::F p, typename V::F scale, typename V::F shift) {
  return V::Sub(V::Mul(p, scale), shift);
}

// Column (or row) of a sample: trunc((step * pos + pixel) + 0.5), held in [0, limit]. Min gives
// its second operand for NaN, so a NaN sum truncates to INT_MIN and ends at 0; sums beyond the
// int range are cut to kLargestIntFloat first and end at the limit.
// kClamp false: the caller knows the sum lies in [0, limit + 1), where the holding changes nothing.
template <class V, bool kClamp = true>
SMEARTRACE_HOT_INLINE typename V::I SampleCoordinateLanes(typename V::F step, typename V::F pos, typename V::F pixel,
                                                          typename V::I limit) {
  const typename V::F v = V::Add(V::Add(V::Mul(step, pos), pixel), V::Set1(0.5f));
  if constexpr (!kClamp) return V::Trunc(v);
  const typename V::I t = V::Trunc(V::Min(V::Set1(kLargestIntFloat), v));
  return V::IMax(V::IMin(t, limit), V::ISet1(0));
}

// A sample's colour premultiplied by its opacity (alpha times alpha_scale) where alpha is above 0,
// and kept where it is not: multiplied by 1 there, which changes no value (the float state is
// pinned, so a subnormal stays one).
template <class V>
SMEARTRACE_HOT_INLINE void PremultiplySampleLanes(typename V::F A, typename V::F& R, typename V::F& G,
                                                  typename V::F& B, typename V::F alpha_scale) {
  const typename V::F o = V::Select(V::Gt(A, V::Set1(0.0f)), V::Mul(A, alpha_scale), V::Set1(1.0f));
  R = V::Mul(R, o);
  G = V::Mul(G, o);
  B = V::Mul(B, o);
}

// Running sums of a pixel's weighted samples, from 0.
template <class V>
struct SampleSumLanes {
  typename V::F r{}, g{}, b{}, a{}, w{};
};

// One sample of weight w added to the sums, in the lanes where `use` holds when kMasked; the
// weight itself only when kWeights (a caller that knows the sum of the weights skips it).
template <class V, bool kMasked, bool kWeights>
SMEARTRACE_HOT_INLINE void AccumulateLanes(SampleSumLanes<V>& s, typename V::F R, typename V::F G, typename V::F B,
                                           typename V::F A, typename V::F w, typename V::M use) {
  if constexpr (kMasked) {
    s.r = V::Select(use, V::Add(s.r, V::Mul(R, w)), s.r);
    s.g = V::Select(use, V::Add(s.g, V::Mul(G, w)), s.g);
    s.b = V::Select(use, V::Add(s.b, V::Mul(B, w)), s.b);
    s.a = V::Select(use, V::Add(s.a, V::Mul(A, w)), s.a);
    if constexpr (kWeights) s.w = V::Select(use, V::Add(s.w, w), s.w);
  } else {
    s.r = V::Add(s.r, V::Mul(R, w));
    s.g = V::Add(s.g, V::Mul(G, w));
    s.b = V::Add(s.b, V::Mul(B, w));
    s.a = V::Add(s.a, V::Mul(A, w));
    if constexpr (kWeights) s.w = V::Add(s.w, w);
  }
}

// A pixel's average from its sums, its colour divided by its opacity (alpha times alpha_scale)
// when `unpremultiply` and the opacity is above kLeastOpacityToUnpremultiply. Meaningful only
// where the sum of weights is above 0.
template <class V>
SMEARTRACE_HOT_INLINE void AverageLanes(const SampleSumLanes<V>& s, bool unpremultiply, typename V::F alpha_scale,
                                        typename V::F& A, typename V::F& R, typename V::F& G, typename V::F& B) {
  using F = typename V::F;
  const F k = V::Div(V::Set1(1.0f), s.w);
  A = V::Mul(k, s.a);
  R = V::Mul(k, s.r);
  G = V::Mul(k, s.g);
  B = V::Mul(k, s.b);
  if (unpremultiply) {
    const F opacity = V::Mul(A, alpha_scale);
    const typename V::M divide =
        V::And(V::Gt(A, V::Set1(0.0f)), V::Gt(opacity, V::Set1(kLeastOpacityToUnpremultiply)));
    const F m = V::Div(V::Set1(1.0f), opacity);
    R = V::Select(divide, V::Mul(R, m), R);
    G = V::Select(divide, V::Mul(G, m), G);
    B = V::Select(divide, V::Mul(B, m), B);
  }
}

// A channel value rounded half up and held in [0, full_scale], as a whole number; NaN gives 0.
template <class V>
SMEARTRACE_HOT_INLINE typename V::I ChannelLanes(typename V::F value, typename V::F full_scale) {
  typename V::F v = V::Add(value, V::Set1(0.5f));
  v = V::Select(V::Ge(v, V::Set1(0.0f)), v, V::Set1(0.0f));
  v = V::Select(V::Gt(v, full_scale), full_scale, v);
  return V::Trunc(v);
}

}  // namespace smeartrace
