// Alpha 0 means the same at every depth (all bits zero, or either float zero), so one byte
// comparison per channel size serves all three.
#include "pixel_handover.h"

#include <cstring>

#include "cli_error.h"

namespace smeartrace::cli {
namespace {

template <class T>
size_t ZeroHiddenColourAs(preview::ArgbImage& image) {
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

size_t ZeroHiddenColour(preview::ArgbImage& image) {
  switch (image.depth) {
    case PixelDepth::kArgb8: return ZeroHiddenColourAs<uint8_t>(image);
    case PixelDepth::kArgb16: return ZeroHiddenColourAs<uint16_t>(image);
    case PixelDepth::kArgbFloat: break;
  }
  return ZeroHiddenColourAs<float>(image);
}

std::vector<uint8_t> UnchangedPixels(const preview::ArgbImage& before, const preview::ArgbImage& after) {
  if (before.depth != after.depth || before.width != after.width || before.height != after.height) {
    throw CliError("the render's output differs in size or depth from its input");
  }
  const size_t bytes = static_cast<size_t>(BytesPerPixel(before.depth));
  std::vector<uint8_t> unchanged(static_cast<size_t>(before.width) * static_cast<size_t>(before.height));
  const unsigned char* a = before.pixels.data();
  const unsigned char* b = after.pixels.data();
  for (size_t i = 0; i < unchanged.size(); ++i, a += bytes, b += bytes) unchanged[i] = std::memcmp(a, b, bytes) == 0;
  return unchanged;
}

}  // namespace smeartrace::cli
