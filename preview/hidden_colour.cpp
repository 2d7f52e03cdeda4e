// Alpha 0 means the same at every depth (all bits zero, or either float zero), so one byte
// comparison per channel size serves all three.
#include "hidden_colour.h"

#include <cstdint>
#include <cstring>

namespace smeartrace::preview {
namespace {

template <class T>
size_t ZeroHiddenColourAs(ArgbImage& image) {
  size_t hidden = 0;
  for (int32_t y = 0; y < image.height; ++y) {
    T* p = reinterpret_cast<T*>(image.row(y));
    for (int32_t x = 0; x < image.width; ++x, p += 4) {
      if (p[0] != T(0)) continue;
      const T zero{};
      // A negative zero counts as colour: its bits differ from what the module gets.
      const bool coloured = std::memcmp(p + 1, &zero, sizeof(T)) != 0 ||
                            std::memcmp(p + 2, &zero, sizeof(T)) != 0 ||
                            std::memcmp(p + 3, &zero, sizeof(T)) != 0;
      hidden += coloured;
      p[1] = p[2] = p[3] = T(0);
    }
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
  return ZeroHiddenColourAs<float>(image);
}

}  // namespace smeartrace::preview
