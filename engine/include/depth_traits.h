// The pixel depths and the facts of each, as constants only: the files compiled for one vector
// instruction set include this (see fast/vector_loops.h), so it holds no function. The switch from
// a depth known at run time to code per depth, and the per-depth facts as functions of a depth,
// are in pixel_depth.h.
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

}  // namespace smeartrace
