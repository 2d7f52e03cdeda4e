// The one map between the host's pixel format codes and the engine's depths, used by the module's
// render (the format the world suite reports) and by the host programs in the tree (the format
// they report for a world of a given depth).
#pragma once

#include "host_api.h"
#include "pixel_depth.h"

namespace smeartrace {

// The format code a host reports for a world of this depth.
constexpr PF_PixelFormat PixelFormatOf(PixelDepth depth) {
  switch (depth) {
    case PixelDepth::kArgb8: return PF_PixelFormat_ARGB32;
    case PixelDepth::kArgb16: return PF_PixelFormat_ARGB64;
    case PixelDepth::kArgbFloat: break;
  }
  return PF_PixelFormat_ARGB128;
}

// The depth the module renders a world of this format at: 8 bits for any format it does not know.
constexpr PixelDepth DepthOfPixelFormat(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB128: return PixelDepth::kArgbFloat;
    case PF_PixelFormat_ARGB64: return PixelDepth::kArgb16;
    default: return PixelDepth::kArgb8;
  }
}

}  // namespace smeartrace
