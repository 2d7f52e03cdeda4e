// The pixel depths the engine works at and every fact that goes with a depth: its channel type,
// full scale, bytes per pixel and Ignore Alpha threshold, and the one switch from a depth known at
// run time to code written once per depth (VisitDepth). Whoever needs a per-depth fact reads it here.
#pragma once

#include <cstdint>

#include "depth_traits.h"  // PixelDepth, DepthTraits

namespace smeartrace {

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
