// The engine entry itself, with arbitrary settings (NaN, infinities, negative and huge values),
// arbitrary paths and small images at every depth with padded or bottom-up rows. Besides
// crashes it checks what must hold for every input:
//  - nothing is written outside the output's pixels (guard bytes around and between rows);
//  - where no pixel can have strength (both ramp ends at zero, or no blur length) the output is
//    the input bit for bit;
//  - at 8 and 16 bits every output alpha lies within the range of the input's alphas, since it
//    is a weighted average of them (or a copy); one unit either side is float rounding.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "smeartrace_engine.h"

namespace {

using namespace smeartrace;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

float AnyFloat(FuzzedDataProvider& fdp, float lo, float hi) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, 0.0f, -0.0f, 1e-40f, -1.0f,
                            3e38f, -3e38f, 100.0f};
  return fdp.ConsumeBool() ? fdp.PickValueInArray(specials) : fdp.ConsumeFloatingPointInRange(lo, hi);
}

// An image in a buffer with guard bytes before, after and between its rows.
struct GuardedImage {
  static constexpr std::byte kGuard{0xC3};
  std::vector<std::byte> storage;
  ImageView view;

  GuardedImage(PixelDepth depth, int32_t width, int32_t height, int32_t padding, bool bottom_up) {
    const int32_t row = width * BytesPerPixel(depth) + padding;
    constexpr size_t kMargin = 64;
    storage.assign(static_cast<size_t>(row) * static_cast<size_t>(height) + 2 * kMargin, kGuard);
    std::byte* first = storage.data() + kMargin + (bottom_up ? static_cast<size_t>(row) * (height - 1) : 0);
    view = ImageView{first, bottom_up ? -row : row, width, height, depth};
  }
  bool IsPixel(size_t offset) const {
    const std::byte* p = storage.data() + offset;
    for (int32_t y = 0; y < view.height; ++y) {
      const std::byte* row = reinterpret_cast<const std::byte*>(view.row(y));
      if (p >= row && p < row + view.width * BytesPerPixel(view.depth)) return true;
    }
    return false;
  }
};

template <class Channel>
void CheckAlphaRange(const ImageView& input, const ImageView& output) {
  int lo = std::numeric_limits<Channel>::max(), hi = 0;
  for (int32_t y = 0; y < input.height; ++y)
    for (int32_t x = 0; x < input.width; ++x) {
      Channel a;
      std::memcpy(&a, input.row(y) + static_cast<size_t>(x) * 4 * sizeof(Channel), sizeof a);
      lo = std::min<int>(lo, a);
      hi = std::max<int>(hi, a);
    }
  for (int32_t y = 0; y < output.height; ++y)
    for (int32_t x = 0; x < output.width; ++x) {
      Channel a;
      std::memcpy(&a, output.row(y) + static_cast<size_t>(x) * 4 * sizeof(Channel), sizeof a);
      if (a < lo - 1 || a > hi + 1) Fail("an output alpha lies outside the input's alpha range");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  const PixelDepth depth = fdp.PickValueInArray({PixelDepth::kArgb8, PixelDepth::kArgb16, PixelDepth::kArgbFloat});
  const int32_t width = fdp.ConsumeIntegralInRange(1, 16), height = fdp.ConsumeIntegralInRange(1, 16);

  BlurSettings s;
  s.samples = fdp.ConsumeIntegralInRange(4, 64);
  s.amount = AnyFloat(fdp, 0.0f, 2500.0f);
  s.taper = AnyFloat(fdp, 0.0f, 10.0f);
  s.start_blur = AnyFloat(fdp, 0.0f, 100.0f);
  s.end_blur = AnyFloat(fdp, 0.0f, 100.0f);
  s.start_fall_off = AnyFloat(fdp, 0.0f, 100.0f);
  s.end_fall_off = AnyFloat(fdp, 0.0f, 100.0f);
  s.smoothness = AnyFloat(fdp, 0.0f, 1.0f);
  s.bidirectional = fdp.ConsumeBool();
  s.not_reversed = fdp.ConsumeBool();
  s.dynamic_sampling = fdp.ConsumeBool();
  s.ignore_alpha = fdp.ConsumeBool();

  GuardedImage input(depth, width, height, fdp.ConsumeIntegralInRange(0, 20), fdp.ConsumeBool());
  GuardedImage output(depth, width, height, fdp.ConsumeIntegralInRange(0, 20), fdp.ConsumeBool());
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = input.view.row(y);
    for (int32_t i = 0; i < width * BytesPerPixel(depth); ++i) row[i] = fdp.ConsumeIntegral<uint8_t>();
  }

  std::vector<PF_PathVertex> path(fdp.ConsumeIntegralInRange<size_t>(0, 12));
  for (PF_PathVertex& v : path)
    for (double* f : {&v.x, &v.y, &v.tan_in_x, &v.tan_in_y, &v.tan_out_x, &v.tan_out_y})
      *f = fdp.ConsumeBool() ? fdp.ConsumeFloatingPoint<double>() : fdp.ConsumeFloatingPointInRange(-8.0, 24.0);

  RunBlurEngine(depth, {}, path, input.view, output.view, s);

  for (size_t i = 0; i < output.storage.size(); ++i)
    if (output.storage[i] != GuardedImage::kGuard && !output.IsPixel(i)) Fail("a write outside the output");

  // Strength is a mix of the two ends of the ramp; at or below 0.001 the pixel is copied. No
  // blur length copies every pixel too.
  const bool no_strength = s.start_blur * 0.01f <= 0.001f && s.end_blur * 0.01f <= 0.001f;
  if (no_strength || s.amount == 0.0f) {
    for (int32_t y = 0; y < height; ++y)
      if (std::memcmp(input.view.row(y), output.view.row(y), static_cast<size_t>(width) * BytesPerPixel(depth)) != 0)
        Fail("a pixel without strength was not copied bit for bit");
  }
  if (depth == PixelDepth::kArgb8) CheckAlphaRange<uint8_t>(input.view, output.view);
  if (depth == PixelDepth::kArgb16) CheckAlphaRange<uint16_t>(input.view, output.view);
  return 0;
}
