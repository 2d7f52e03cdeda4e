// The pixel depths the engine works at and every fact that goes with a depth: its channel type,
// full scale, bytes per pixel and Ignore Alpha threshold, and the one switch from a depth known at
// run time to code written once per depth (VisitDepth). Whoever needs a per-depth fact reads it here.
#pragma once

#include <cstdint>

namespace smeartrace {

enum class PixelDepth : int32_t {
  kArgb8,      // four uint8 channels, alpha first, 255 = opaque
  kArgb16,     // four uint16 channels (native byte order), alpha first, 65535 = opaque
  kArgbFloat,  // four floats, alpha first, 1.0 = opaque, unclamped
};

template <PixelDepth D>
struct DepthTraits;

// kFullScale is a channel's largest value, opaque for alpha (the whole range of the channel type
// for whole numbers). kIgnoreAlphaThreshold is the alpha below which Ignore Alpha leaves a sample
// out, in channel units: the effect's stated thresholds (README, "In the host"; the user guide),
// about 0.8% opacity at 8 bits, 512 of 65535 at 16 bits, 0.001 in floats.
template <>
struct DepthTraits<PixelDepth::kArgb8> {
  static constexpr PixelDepth kDepth = PixelDepth::kArgb8;
  using Channel = uint8_t;
  static constexpr float kFullScale = 255.0f;
  static constexpr float kIgnoreAlphaThreshold = 2.0f;
  static constexpr int32_t kBytesPerPixel = 4 * sizeof(Channel);
};

template <>
struct DepthTraits<PixelDepth::kArgb16> {
  static constexpr PixelDepth kDepth = PixelDepth::kArgb16;
  using Channel = uint16_t;
  static constexpr float kFullScale = 65535.0f;
  static constexpr float kIgnoreAlphaThreshold = 512.0f;
  static constexpr int32_t kBytesPerPixel = 4 * sizeof(Channel);
};

template <>
struct DepthTraits<PixelDepth::kArgbFloat> {
  static constexpr PixelDepth kDepth = PixelDepth::kArgbFloat;
  using Channel = float;
  static constexpr float kFullScale = 1.0f;
  static constexpr float kIgnoreAlphaThreshold = 0.001f;
  static constexpr int32_t kBytesPerPixel = 4 * sizeof(Channel);
};

// Calls f(DepthTraits<D>{}) for the D that `depth` names; a value that names no depth is taken
// as float, the widest.
template <class F>
constexpr decltype(auto) VisitDepth(PixelDepth depth, F&& f) {
  switch (depth) {
    case PixelDepth::kArgb8: return f(DepthTraits<PixelDepth::kArgb8>{});
    case PixelDepth::kArgb16: return f(DepthTraits<PixelDepth::kArgb16>{});
    case PixelDepth::kArgbFloat: break;
  }
  return f(DepthTraits<PixelDepth::kArgbFloat>{});
}

// Calls f(Channel{}) with a zero of the channel type of the depth `depth` names: for code that
// needs only the type (VisitDepth's rule for a value that names no depth).
template <class F>
constexpr decltype(auto) VisitChannel(PixelDepth depth, F&& f) {
  return VisitDepth(depth, [&](auto traits) -> decltype(auto) { return f(typename decltype(traits)::Channel{}); });
}

// Bytes of one pixel at each depth.
constexpr int32_t BytesPerPixel(PixelDepth depth) {
  return VisitDepth(depth, [](auto traits) { return decltype(traits)::kBytesPerPixel; });
}

// A channel's full scale at each depth (1 for float).
constexpr float FullScale(PixelDepth depth) {
  return VisitDepth(depth, [](auto traits) { return decltype(traits)::kFullScale; });
}

}  // namespace smeartrace
