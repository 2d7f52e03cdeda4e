// Size checks for the module's image layout: a row stride and the dimensions travel to the module
// as signed 32-bit counts.
#include "argb_image.h"

#include <limits>
#include <string>

namespace smeartrace::preview {

ArgbImage::ArgbImage(PixelDepth d, int32_t w, int32_t h) : depth(d), width(w), height(h) {
  const int64_t stride = static_cast<int64_t>(w) * BytesPerPixel(d);
  if (w <= 0 || h <= 0 || stride > std::numeric_limits<int32_t>::max()) {
    throw ImageSizeError("cannot handle an image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels");
  }
  pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
}

}  // namespace smeartrace::preview
