// One template per channel type. Values are read and written with memcpy: a caller's view may be
// unaligned (a slice of a byte buffer) or run backwards, and its strides are taken as given.
#include "array_pixels.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "pixel_depth.h"
#include "premultiplication.h"

namespace smeartrace::python {
namespace {

template <class T>
T Load(const std::byte* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Byte address of channel c of pixel (y, x). A stride may be negative, so the address can lie
// before data.
const std::byte* Element(const StridedPixels& s, int32_t y, int32_t x, int32_t c) {
  return s.data + y * s.strides[0] + x * s.strides[1] + c * s.strides[2];
}

template <class T>
void ReadAs(const StridedPixels& source, bool premultiplied, preview::ArgbImage& image) {
  // RGB input has no alpha channel, so each of its pixels takes the depth's channel maximum as
  // alpha.
  const T opaque = static_cast<T>(preview::ChannelMax(source.depth));
  for (int32_t y = 0; y < source.height; ++y) {
    T* p = reinterpret_cast<T*>(image.row(y));
    for (int32_t x = 0; x < source.width; ++x, p += 4) {
      // The caller's order is RGBA and the image's is ARGB, so source channel c goes to p[c + 1].
      for (int32_t c = 0; c < 3; ++c) p[c + 1] = Load<T>(Element(source, y, x, c));
      p[0] = source.channels == 4 ? Load<T>(Element(source, y, x, 3)) : opaque;
      if (premultiplied && source.channels == 4) Unpremultiply(p);
    }
  }
}

template <class T>
void WriteAs(const StridedPixels& source, const preview::ArgbImage& handed, const preview::ArgbImage& rendered,
             bool premultiplied, std::byte* target) {
  const size_t channels = static_cast<size_t>(source.channels);
  for (int32_t y = 0; y < source.height; ++y) {
    const T* before = reinterpret_cast<const T*>(handed.row(y));
    const T* after = reinterpret_cast<const T*>(rendered.row(y));
    // The target is packed whatever the source's strides are: it moves channels * sizeof(T) bytes
    // per pixel.
    for (int32_t x = 0; x < source.width; ++x, before += 4, after += 4, target += channels * sizeof(T)) {
      // A pixel the render left bit for bit as handed gets the caller's own values back, so no
      // divide-and-multiply round trip alters it. Colour that was zeroed under alpha 0 before the
      // render returns with it.
      if (std::memcmp(before, after, 4 * sizeof(T)) == 0) {
        for (int32_t c = 0; c < source.channels; ++c) std::memcpy(target + c * sizeof(T), Element(source, y, x, c), sizeof(T));
        continue;
      }
      T argb[4] = {after[0], after[1], after[2], after[3]};
      if (premultiplied && source.channels == 4) Premultiply(argb);
      // Back to RGBA. For a three-channel target only the first three values are copied, which
      // drops alpha.
      const T rgba[4] = {argb[1], argb[2], argb[3], argb[0]};
      std::memcpy(target, rgba, channels * sizeof(T));
    }
  }
}

}  // namespace

preview::ArgbImage ReadArgb(const StridedPixels& source, bool premultiplied) {
  preview::ArgbImage image(source.depth, source.width, source.height);
  // VisitChannel calls the lambda with a value of the depth's channel type, and its decltype picks
  // the template's T.
  VisitChannel(source.depth, [&](auto zero) { ReadAs<decltype(zero)>(source, premultiplied, image); });
  return image;
}

void WriteRendered(const StridedPixels& source, const preview::ArgbImage& handed, const preview::ArgbImage& rendered,
                   bool premultiplied, std::byte* target) {
  VisitChannel(source.depth, [&](auto zero) { WriteAs<decltype(zero)>(source, handed, rendered, premultiplied, target); });
}

}  // namespace smeartrace::python
