// Which pixels an effect left as they were, byte for byte at any depth.
#include "pixel_handover.h"

#include <cstring>

#include "cli_error.h"

namespace smeartrace::cli {

// Walks both pixel buffers in step, comparing each pixel's BytesPerPixel(depth) bytes with memcmp,
// so float pixels count as unchanged only when bit-identical: 0.0 against -0.0 counts as changed,
// while a NaN matches the same NaN.
std::vector<uint8_t> UnchangedPixels(const preview::ArgbImage& before, const preview::ArgbImage& after) {
  // A mismatch throws instead of returning a partial map.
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
