// Small images and paths built in code for the engine tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace::testing {

// An ARGB image of channel type T with a row stride of its own (padded rows catch stride bugs).
template <typename T>
struct TestImage {
  int32_t width, height, row_channels;
  std::vector<T> data;

  TestImage(int32_t w, int32_t h, int32_t row_padding = 3)
      : width(w), height(h), row_channels(w * 4 + row_padding), data(static_cast<size_t>(row_channels) * h) {}

  T* at(int32_t x, int32_t y) { return &data[static_cast<size_t>(y) * row_channels + static_cast<size_t>(x) * 4]; }
  const T* at(int32_t x, int32_t y) const {
    return &data[static_cast<size_t>(y) * row_channels + static_cast<size_t>(x) * 4];
  }
  void set(int32_t x, int32_t y, T a, T r, T g, T b) {
    T* p = at(x, y);
    p[0] = a, p[1] = r, p[2] = g, p[3] = b;
  }
  void fill(T a, T r, T g, T b) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) set(x, y, a, r, g, b);
  }

  static constexpr PixelDepth depth() {
    if constexpr (sizeof(T) == 1) return PixelDepth::kArgb8;
    else if constexpr (sizeof(T) == 2) return PixelDepth::kArgb16;
    else return PixelDepth::kArgbFloat;
  }
  ImageView view() {
    return ImageView{data.data(), static_cast<int32_t>(row_channels * sizeof(T)), width, height, depth()};
  }

  // Same pixels (padding ignored), compared as bytes.
  bool same_pixels(const TestImage& o) const {
    for (int32_t y = 0; y < height; ++y)
      if (std::memcmp(at(0, y), o.at(0, y), static_cast<size_t>(width) * 4 * sizeof(T)) != 0) return false;
    return true;
  }
};

// A gradient with some transparency, so that a blur changes almost every pixel.
template <typename T>
TestImage<T> Pattern(int32_t w, int32_t h, double max) {
  TestImage<T> img(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      auto v = [&](double f) { return static_cast<T>(f * max); };
      img.set(x, y, v(((x + y) % 5 == 0) ? 0.0 : 0.6 + 0.4 * ((x * 7 + y) % 9) / 8.0), v((x % 8) / 7.0),
              v((y % 6) / 5.0), v(((x + 2 * y) % 11) / 10.0));
    }
  return img;
}

// Vertex whose handles lie on the vertex itself (a corner without handles).
inline PF_PathVertex Corner(double x, double y) { return PF_PathVertex{x, y, x, y, x, y}; }

// A vertex with absolute in and out handles.
inline PF_PathVertex Smooth(double x, double y, double in_x, double in_y, double out_x, double out_y) {
  return PF_PathVertex{x, y, in_x, in_y, out_x, out_y};
}

}  // namespace smeartrace::testing
