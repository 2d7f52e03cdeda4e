// Host-side images, parameter lists and paths for the render tests, built in code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host_api.h"
#include "host_records.h"
#include "smeartrace_engine.h"

namespace smeartrace::testing {

// The host format code for each depth.
constexpr PF_PixelFormat FormatOf(PixelDepth depth) {
  return depth == PixelDepth::kArgb8    ? PF_PixelFormat_ARGB32
         : depth == PixelDepth::kArgb16 ? PF_PixelFormat_ARGB64
                                        : PF_PixelFormat_ARGB128;
}

// A host world with storage of exactly the bytes its rows cover, so a read or write past the
// last pixel is a heap overflow the address sanitizer reports. Rows may be padded, and may run
// bottom-up (negative row stride).
class HostImage {
 public:
  HostImage(PixelDepth depth, int32_t width, int32_t height, int32_t row_padding = 0, bool bottom_up = false)
      : depth_(depth), bpp_(BytesPerPixel(depth)) {
    const int32_t row_bytes = width * bpp_ + row_padding;
    const size_t size = height > 0 ? static_cast<size_t>(height - 1) * row_bytes + static_cast<size_t>(width) * bpp_ : 0;
    storage_.assign(size, std::byte{0});
    world = host_side::MakeWorld(
        storage_.data() + (bottom_up && height > 0 ? static_cast<size_t>(height - 1) * row_bytes : 0),
        bottom_up ? -row_bytes : row_bytes, width, height, depth == PixelDepth::kArgb8 ? PF_WorldFlags{0} : PF_WorldFlags{PF_WorldFlag_DEEP});
  }
  HostImage(const HostImage&) = delete;
  HostImage& operator=(const HostImage&) = delete;

  PixelDepth depth() const { return depth_; }
  int32_t width() const { return world.width; }
  int32_t height() const { return world.height; }

  std::byte* Pixel(int32_t x, int32_t y) {
    return reinterpret_cast<std::byte*>(world.data) + static_cast<std::ptrdiff_t>(y) * world.rowbytes +
           static_cast<std::ptrdiff_t>(x) * bpp_;
  }
  const std::byte* Pixel(int32_t x, int32_t y) const { return const_cast<HostImage*>(this)->Pixel(x, y); }

  // Deterministic content with varied alpha, valid at the image's depth.
  void FillPattern(uint32_t seed) {
    uint32_t state = seed * 2654435761u + 1;
    const auto next = [&] { return state = state * 1664525u + 1013904223u; };
    for (int32_t y = 0; y < height(); ++y)
      for (int32_t x = 0; x < width(); ++x)
        for (int c = 0; c < 4; ++c) {
          const uint32_t r = next() >> 8;
          std::byte* p = Pixel(x, y) + c * bpp_ / 4;
          if (depth_ == PixelDepth::kArgb8) {
            const uint8_t v = static_cast<uint8_t>(r);
            std::memcpy(p, &v, 1);
          } else if (depth_ == PixelDepth::kArgb16) {
            const uint16_t v = static_cast<uint16_t>(r % 32769u);
            std::memcpy(p, &v, 2);
          } else {
            const float v = static_cast<float>(r % 1201u) / 1000.0f;  // a little above 1 now and then
            std::memcpy(p, &v, 4);
          }
        }
  }

  void Fill(std::byte value) {
    if (!storage_.empty()) std::memset(storage_.data(), static_cast<int>(value), storage_.size());
  }

  // The pixels (not the row padding) as one byte string, top row first.
  std::vector<std::byte> Pixels() const {
    std::vector<std::byte> out;
    for (int32_t y = 0; y < height(); ++y) out.insert(out.end(), Pixel(0, y), Pixel(0, y) + width() * bpp_);
    return out;
  }
  // The bytes of storage that are row padding, not pixels.
  std::vector<std::byte> Padding() const {
    std::vector<bool> is_pixel(storage_.size());
    for (int32_t y = 0; y < height(); ++y) {
      const size_t start = static_cast<size_t>(Pixel(0, y) - storage_.data());
      for (size_t i = 0; i < static_cast<size_t>(width() * bpp_); ++i) is_pixel[start + i] = true;
    }
    std::vector<std::byte> out;
    for (size_t i = 0; i < storage_.size(); ++i)
      if (!is_pixel[i]) out.push_back(storage_[i]);
    return out;
  }

  ImageView View() { return ImageView{world.data, world.rowbytes, world.width, world.height, depth_}; }

  PF_EffectWorld world{};

 private:
  PixelDepth depth_;
  int32_t bpp_;
  std::vector<std::byte> storage_;
};

// The 14 parameters as a host hands them to render, starting at the controls' defaults with no
// mask chosen: the input layer's world held by value in parameter 0, a null pointer after the
// last.
class ParamSet {
 public:
  explicit ParamSet(const PF_EffectWorld& input) {
    std::memset(defs_.data(), 0, sizeof defs_);
    for (size_t i = 0; i < defs_.size(); ++i) list_[i] = &defs_[i];
    list_[defs_.size()] = nullptr;
    defs_[0] = host_side::InputLayerParam(input);
    defs_[1].param_type = PF_Param_PATH;
    for (int i = 2; i <= 8; ++i) defs_[i].param_type = PF_Param_FLOAT_SLIDER;
    Float(2, 100).Float(3, 100).Float(4, 100).Float(5, 0).Float(6, 100).Float(7, 0.5).Float(8, 10);
    defs_[9].param_type = PF_Param_SLIDER;
    defs_[9].u.sd.value = 16;
    for (int i = 10; i <= 13; ++i) defs_[i].param_type = PF_Param_CHECKBOX;
    Check(10, 1);
  }
  ParamSet(const ParamSet&) = delete;
  ParamSet& operator=(const ParamSet&) = delete;

  ParamSet& Mask(PF_PathID id) { return defs_[1].u.path_d.path_id = id, *this; }
  ParamSet& Float(int index, double value) { return defs_[index].u.fs_d.value = value, *this; }
  ParamSet& Samples(A_long value) { return defs_[9].u.sd.value = value, *this; }
  ParamSet& Check(int index, A_long value) { return defs_[index].u.bd.value = value, *this; }

  PF_ParamDef** data() { return list_.data(); }
  PF_ParamDef& operator[](int index) { return defs_[index]; }

 private:
  std::array<PF_ParamDef, 14> defs_;
  std::array<PF_ParamDef*, 15> list_;
};

// An S-shaped open path across a w x h image: three vertices, two curved segments.
inline std::vector<::PF_PathVertex> SPath(double w, double h) {
  return {
      {0.1 * w, 0.2 * h, 0.1 * w, 0.2 * h, 0.5 * w, 0.0 * h},
      {0.5 * w, 0.5 * h, 0.3 * w, 0.7 * h, 0.7 * w, 0.3 * h},
      {0.9 * w, 0.8 * h, 0.6 * w, 1.0 * h, 0.9 * w, 0.8 * h},
  };
}

inline std::vector<smeartrace::PF_PathVertex> ToEngine(const std::vector<::PF_PathVertex>& path) {
  std::vector<smeartrace::PF_PathVertex> out;
  for (const ::PF_PathVertex& v : path) out.push_back({v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y});
  return out;
}

// The engine settings the controls' defaults stand for at full resolution.
inline BlurSettings DefaultSettings() {
  BlurSettings s;
  s.samples = 16;
  s.amount = 500.0f;
  s.taper = 1.0f;
  s.start_blur = 100.0f;
  s.end_blur = 100.0f;
  s.start_fall_off = 0.0f;
  s.end_fall_off = 100.0f;
  s.bidirectional = false;
  s.not_reversed = true;
  s.dynamic_sampling = true;
  s.smoothness = 0.5f;
  s.ignore_alpha = false;
  return s;
}

}  // namespace smeartrace::testing
