// Colour and alpha associated (premultiplied) or not, one pixel at a time, in the engine's
// alpha-first order. The engine works on straight colour; whoever hands it premultiplied pixels
// (the renderer reading an EXR, the OpenFX plug-in reading a premultiplied clip) converts them
// here on the way in and out, so every caller rounds the same way.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "pixel_depth.h"

namespace smeartrace {

// Full scale of one channel by its type: 255, 65535, or 1 for floats (the depths' own, pixel_depth.h).
template <class T>
inline constexpr double kChannelFullScale = std::is_floating_point_v<T> ? 1.0 : double(T(~T(0)));
static_assert(kChannelFullScale<DepthTraits<PixelDepth::kArgb8>::Channel> == DepthTraits<PixelDepth::kArgb8>::kFullScale);
static_assert(kChannelFullScale<DepthTraits<PixelDepth::kArgb16>::Channel> == DepthTraits<PixelDepth::kArgb16>::kFullScale);

// Colour divided by alpha: floats exactly, whole numbers rounded to nearest and held at full
// scale; a pixel with alpha 0 keeps what it has.
template <class T>
void Unpremultiply(T* argb) {
  if (argb[0] == T(0)) return;
  for (int c = 1; c < 4; ++c) {
    if constexpr (std::is_floating_point_v<T>) {
      argb[c] = argb[c] / argb[0];
    } else {
      argb[c] = static_cast<T>(
          std::min(kChannelFullScale<T>, std::round(double(argb[c]) * kChannelFullScale<T> / double(argb[0]))));
    }
  }
}

// Colour under alpha 0 set to 0, as a host that keeps premultiplied pixels holds it (the effect
// would otherwise smear that hidden colour into a visible halo). Returns whether the pixel had
// colour there; a negative zero counts, since its bits differ from what the effect then gets.
template <class T>
bool ClearHiddenColour(T* argb) {
  if (argb[0] != T(0)) return false;
  const T zero{};
  const bool coloured = std::memcmp(argb + 1, &zero, sizeof(T)) != 0 || std::memcmp(argb + 2, &zero, sizeof(T)) != 0 ||
                        std::memcmp(argb + 3, &zero, sizeof(T)) != 0;
  argb[1] = argb[2] = argb[3] = T(0);
  return coloured;
}

// Colour multiplied by alpha: floats exactly, whole numbers rounded to nearest.
template <class T>
void Premultiply(T* argb) {
  for (int c = 1; c < 4; ++c) {
    if constexpr (std::is_floating_point_v<T>) {
      argb[c] = argb[c] * argb[0];
    } else {
      argb[c] = static_cast<T>(std::round(double(argb[c]) * double(argb[0]) / kChannelFullScale<T>));
    }
  }
}

}  // namespace smeartrace
