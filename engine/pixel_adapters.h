// One small type per pixel depth: how a sample is read into floats, which alpha scale and
// Ignore Alpha threshold apply, and how the averages become a stored pixel. The blur pass is
// written once over these. Integer depths accumulate in their own channel units.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "blur_thresholds.h"
#include "fast/lanes_scalar.h"
#include "pixel_arithmetic.h"
#include "smeartrace_engine.h"

namespace smeartrace {

struct Argb {
  float a, r, g, b;
};

template <PixelDepth Depth>
struct IntegerPixelAdapter {
  using Channel = typename DepthTraits<Depth>::Channel;
  static constexpr PixelDepth kDepth = Depth;
  static constexpr int32_t kBytes = DepthTraits<Depth>::kBytesPerPixel;
  static constexpr float kMax = DepthTraits<Depth>::kFullScale;
  // Alpha times this is the opacity; 1/255 and 1/65535 rounded to float, so that
  // max * scale is exactly 1.0 and an opaque pixel premultiplies and back exactly.
  static constexpr float kAlphaScale = 1.0f / kMax;
  static constexpr float kIgnoreAlphaThreshold = DepthTraits<Depth>::kIgnoreAlphaThreshold;

  static Argb Read(const uint8_t* pixel) {
    Channel c[4];
    std::memcpy(c, pixel, sizeof c);
    return Argb{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]), static_cast<float>(c[3])};
  }

  // Round half up with saturation; a NaN (possible only from non-finite settings) stores 0.
  static Channel ToChannel(float value) { return static_cast<Channel>(ChannelLanes<ScalarLanes>(value, kMax)); }

  static void Write(uint8_t* pixel, const Argb& p) {
    const Channel c[4] = {ToChannel(p.a), ToChannel(p.r), ToChannel(p.g), ToChannel(p.b)};
    std::memcpy(pixel, c, sizeof c);
  }
};

using Argb8Adapter = IntegerPixelAdapter<PixelDepth::kArgb8>;
using Argb16Adapter = IntegerPixelAdapter<PixelDepth::kArgb16>;

static_assert(std::bit_cast<uint32_t>(Argb8Adapter::kAlphaScale) == 0x3B808081u);
static_assert(std::bit_cast<uint32_t>(Argb16Adapter::kAlphaScale) == 0x37800080u);
static_assert(255.0f * Argb8Adapter::kAlphaScale == 1.0f);
static_assert(65535.0f * Argb16Adapter::kAlphaScale == 1.0f);

struct ArgbFloatAdapter {
  static constexpr PixelDepth kDepth = PixelDepth::kArgbFloat;
  static constexpr int32_t kBytes = DepthTraits<kDepth>::kBytesPerPixel;
  static constexpr float kAlphaScale = 1.0f;  // alpha is the opacity; x * 1.0f is exact
  static constexpr float kIgnoreAlphaThreshold = DepthTraits<kDepth>::kIgnoreAlphaThreshold;

  static Argb Read(const uint8_t* pixel) {
    Argb p;
    std::memcpy(&p, pixel, sizeof p);
    return p;
  }
  static void Write(uint8_t* pixel, const Argb& p) { std::memcpy(pixel, &p, sizeof p); }
};

template <PixelDepth Depth>
struct PixelAdapterFor;
template <>
struct PixelAdapterFor<PixelDepth::kArgb8> {
  using type = Argb8Adapter;
};
template <>
struct PixelAdapterFor<PixelDepth::kArgb16> {
  using type = Argb16Adapter;
};
template <>
struct PixelAdapterFor<PixelDepth::kArgbFloat> {
  using type = ArgbFloatAdapter;
};

// Weighted, alpha-aware running sums of one output pixel.
using SampleSums = SampleSumLanes<ScalarLanes>;

// Adds one sample. Premultiplies by opacity unless Ignore Alpha is set, in which case samples
// below the depth's threshold are skipped altogether.
template <typename Adapter>
inline void AccumulateSample(SampleSums& sums, Argb p, float w, bool ignore_alpha) {
  if (ignore_alpha) {
    if (p.a < Adapter::kIgnoreAlphaThreshold) return;
  } else {
    PremultiplySampleLanes<ScalarLanes>(p.a, p.r, p.g, p.b, Adapter::kAlphaScale);
  }
  AccumulateLanes<ScalarLanes, false, true>(sums, p.r, p.g, p.b, p.a, w, true);
}

// Turns the sums into the output pixel. Returns false when nothing usable was gathered
// (the caller then copies the input pixel through).
template <typename Adapter>
inline bool FinishPixel(const SampleSums& sums, bool ignore_alpha, uint8_t* out) {
  if (!(sums.w > 0.0f)) return false;
  Argb avg;
  AverageLanes<ScalarLanes>(sums, !ignore_alpha, Adapter::kAlphaScale, avg.a, avg.r, avg.g, avg.b);
  Adapter::Write(out, avg);
  return true;
}

}  // namespace smeartrace
