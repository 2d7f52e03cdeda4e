// Between a caller's H x W x 3 or 4 array (RGBA or RGB, any strides, rows from the top) and the
// engine's packed ARGB, with the renderer's alpha rules: premultiplied colour divided out on the
// way in and multiplied back on the way out, and every pixel the render left as it was handed
// back exactly as the caller gave it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "argb_image.h"
#include "smeartrace_engine.h"

namespace smeartrace::python {

// A caller's pixels: element (y, x, c) at data + y * strides[0] + x * strides[1] + c * strides[2]
// bytes, each a value of the depth's channel type, possibly unaligned.
struct StridedPixels {
  const std::byte* data = nullptr;
  int32_t height = 0, width = 0;
  int32_t channels = 4;  // 4: RGBA; 3: RGB, opaque
  std::ptrdiff_t strides[3] = {};
  PixelDepth depth = PixelDepth::kArgb8;
};

// The engine's input: straight colour, alpha at full scale for RGB.
preview::ArgbImage ReadArgb(const StridedPixels& source, bool premultiplied);

// Writes `rendered` into `target`, a packed H x W x channels array of the source's depth. A pixel
// whose ARGB in `rendered` is the one in `handed` (what the engine was given) takes the source's
// own values; any other is written from `rendered`, its colour multiplied by alpha when
// `premultiplied`, rounded as the renderer rounds it in a premultiplied file.
void WriteRendered(const StridedPixels& source, const preview::ArgbImage& handed, const preview::ArgbImage& rendered,
                   bool premultiplied, std::byte* target);

}  // namespace smeartrace::python
