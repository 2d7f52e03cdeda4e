/*
 * Runs ClearHiddenColour over every pixel of an image, with the channel type chosen from the
 * image's depth, and totals the pixels it counts.
 */
#include "hidden_colour.h"

#include <cstdint>

#include "premultiplication.h"

namespace smeartrace::preview {
namespace {

template <class T>
size_t ZeroHiddenColourAs(ArgbImage& image) {
  size_t hidden = 0;
  for (int32_t y = 0; y < image.height; ++y) {
    T* p = reinterpret_cast<T*>(image.row(y));
    for (int32_t x = 0; x < image.width; ++x, p += 4) hidden += ClearHiddenColour(p);
  }
  return hidden;
}

}  // namespace

size_t ZeroHiddenColour(ArgbImage& image) {
  switch (image.depth) {
    case PixelDepth::kArgb8: return ZeroHiddenColourAs<uint8_t>(image);
    case PixelDepth::kArgb16: return ZeroHiddenColourAs<uint16_t>(image);
    case PixelDepth::kArgbFloat: break;
  }
  // kArgbFloat breaks out of the switch, so the float reading also serves any depth value that no
  // case names.
  return ZeroHiddenColourAs<float>(image);
}

}  // namespace smeartrace::preview
