// An image in the module's own layout: alpha, red, green, blue per pixel, straight (not
// premultiplied) colour, rows packed one after another. What the renderer hands the module,
// and what the playground's field picture and demo are drawn in.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace::preview {

// An image too large for the module's layout; the message names its size. The renderer reports
// it to its user as it reports its own errors.
class ImageSizeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ArgbImage {
  PixelDepth depth = PixelDepth::kArgb8;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<unsigned char> pixels;

  ArgbImage() = default;
  // Zero-filled. Throws ImageSizeError when the size cannot be addressed with 32-bit row strides.
  ArgbImage(PixelDepth depth, int32_t width, int32_t height);

  int32_t stride() const { return width * BytesPerPixel(depth); }
  unsigned char* row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(stride()); }
  const unsigned char* row(int32_t y) const {
    return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(stride());
  }
  ImageView view() { return ImageView{pixels.data(), stride(), width, height, depth}; }
  ImageView view() const { return ImageView{const_cast<unsigned char*>(pixels.data()), stride(), width, height, depth}; }
};

// Largest value of a channel at this depth, as the engine reads it (1 for float).
inline float ChannelMax(PixelDepth depth) { return FullScale(depth); }

}  // namespace smeartrace::preview
