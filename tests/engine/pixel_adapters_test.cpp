// Alpha-aware averaging at each pixel depth: premultiplying, Ignore Alpha thresholds,
// un-premultiplying, rounding and saturation.
#include "pixel_adapters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

#include "blur_kernel.h"

namespace smeartrace {
namespace {

// Result of averaging one pixel. `written` is FinishPixel's return value, and `pixel` holds the
// four channels copied out of its byte buffer. Adapter appears in no member; it only makes results
// from different adapters distinct types.
template <typename Adapter, typename T>
struct Averaged {
  bool written;
  std::array<T, 4> pixel;  // a, r, g, b
};

// Averages `samples` with equal weights through the adapter, as the blur pass does.
template <typename Adapter, typename T>
Averaged<Adapter, T> Average(const std::vector<std::array<T, 4>>& samples, bool ignore_alpha,
                             const std::vector<float>& weights = {}) {
  SampleSums sums;
  for (size_t i = 0; i < samples.size(); ++i) {
    // Sixteen bytes hold four channels of the widest type, float. The sample is copied in because
    // Read takes raw bytes.
    uint8_t raw[16];
    std::memcpy(raw, samples[i].data(), sizeof(T) * 4);
    // With no weights, every sample weighs 1. Otherwise `weights` needs an entry for each sample.
    AccumulateSample<Adapter>(sums, Adapter::Read(raw), weights.empty() ? 1.0f : weights[i], ignore_alpha);
  }
  // Zeroed first, so any byte FinishPixel leaves alone reads as 0 in `pixel`.
  uint8_t out[16] = {};
  // FinishPixel runs inside the aggregate initialiser, so `written` is set before its bytes are
  // copied into `pixel` below.
  Averaged<Adapter, T> result{FinishPixel<Adapter>(sums, ignore_alpha, out), {}};
  std::memcpy(result.pixel.data(), out, sizeof(T) * 4);
  return result;
}

using P8 = std::array<uint8_t, 4>;
using P16 = std::array<uint16_t, 4>;
using PF = std::array<float, 4>;

// Worked example, the first case: alphas 255, 0, 255, 0 average to 127.5, which rounds half up to
// 128. Premultiplied red averages to 127.5 as well, and dividing by that alpha gives 255. In
// "ignore alpha counts alpha 2", alpha (2 + 255) / 2 = 128.5 becomes 129, and red is the plain
// mean (200 + 10) / 2 = 105. So under Ignore Alpha the counted colours are not weighted by alpha,
// while alpha 1 is skipped.
TEST(PixelAdapter8, AlphaExamples) {
  struct Case {
    const char* name;
    std::vector<P8> samples;
    bool ignore_alpha;
    bool written;
    P8 expected;
  };
  const P8 red{255, 255, 0, 0}, clear{0, 0, 0, 0}, clear_red{0, 255, 0, 0}, black{255, 0, 0, 0};
  const Case cases[] = {
      {"premultiplied: half red, half transparent", {red, clear, red, clear}, false, true, {128, 255, 0, 0}},
      {"transparent red saturates after un-premultiply", {clear_red, clear_red, clear_red, black}, false, true,
       {64, 255, 0, 0}},
      {"transparent colour counts unscaled", {clear_red, black}, false, true, {128, 255, 0, 0}},
      {"ignore alpha drops the transparent colour", {clear_red, black}, true, true, {255, 0, 0, 0}},
      {"ignore alpha skips alpha 1", {{1, 200, 0, 0}, {255, 10, 0, 0}}, true, true, {255, 10, 0, 0}},
      {"ignore alpha counts alpha 2", {{2, 200, 0, 0}, {255, 10, 0, 0}}, true, true, {129, 105, 0, 0}},
      {"ignore alpha, nothing usable: pass through", {{1, 9, 9, 9}, clear}, true, false, {}},
      {"all transparent: stored colours averaged", {{0, 100, 7, 0}, {0, 200, 8, 0}}, false, true, {0, 150, 8, 0}},
      {"low alpha among four stays premultiplied", {{1, 255, 0, 0}, clear, clear, clear}, false, true, {0, 0, 0, 0}},
      {"low alpha among three un-premultiplies", {{1, 255, 0, 0}, clear, clear}, false, true, {0, 255, 0, 0}},
  };
  // The pixel is compared only when written. An unwritten result has no defined colour to check.
  for (const Case& c : cases) {
    const auto r = Average<Argb8Adapter>(c.samples, c.ignore_alpha);
    EXPECT_EQ(r.written, c.written) << c.name;
    if (c.written) {
      EXPECT_EQ(r.pixel, c.expected) << c.name;
    }
  }
}

// Sweeps all 256 alphas, including 0, and every third value of red, with green mirrored. For a
// single sample, premultiplying and un-premultiplying must give back exactly the stored pixel.
TEST(PixelAdapter8, SingleSampleReturnsTheInputForEveryAlpha) {
  for (int a = 0; a < 256; ++a)
    for (int v = 0; v < 256; v += 3) {
      // Green is 255 − v, so two channels move in opposite directions, while blue stays at 128.
      const P8 p{static_cast<uint8_t>(a), static_cast<uint8_t>(v), static_cast<uint8_t>(255 - v), 128};
      const auto r = Average<Argb8Adapter>(std::vector<P8>{p}, false);
      ASSERT_TRUE(r.written);
      ASSERT_EQ(r.pixel, p) << "alpha " << a << " value " << v;
    }
}

// At alpha 65, 1000 × 65 / 65535 ≈ 0.99 rounds to 1 and 2000 × 65 / 65535 ≈ 1.98 rounds to 2, so
// the result stays premultiplied. From alpha 66 up, the input returns unchanged. Ignore Alpha
// skips alpha 511 and counts 512. The last case keeps channels above 32767, which 15-bit
// arithmetic would lose.
TEST(PixelAdapter16, AlphaExamples) {
  struct Case {
    const char* name;
    std::vector<P16> samples;
    bool ignore_alpha;
    bool written;
    P16 expected;
  };
  const Case cases[] = {
      {"alpha 65 stays premultiplied", {{65, 1000, 2000, 65535}}, false, true, {65, 1, 2, 65}},
      {"alpha 66 returns the input", {{66, 1000, 2000, 65535}}, false, true, {66, 1000, 2000, 65535}},
      {"ignore alpha skips 511", {{511, 7, 7, 7}, {65535, 1, 1, 1}}, true, true, {65535, 1, 1, 1}},
      {"ignore alpha counts 512", {{512, 3, 3, 3}, {512, 1, 1, 1}}, true, true, {512, 2, 2, 2}},
      {"full range is not 15 bits", {{65535, 65535, 40000, 32769}, {65535, 65535, 40000, 32769}}, false, true,
       {65535, 65535, 40000, 32769}},
  };
  for (const Case& c : cases) {
    const auto r = Average<Argb16Adapter>(c.samples, c.ignore_alpha);
    EXPECT_EQ(r.written, c.written) << c.name;
    if (c.written) {
      EXPECT_EQ(r.pixel, c.expected) << c.name;
    }
  }
}

// Float channels are neither clamped nor rounded. Alpha at or below 0 keeps its colour unscaled:
// (−1 + 0) / 2 = −0.5 alpha and (0.5 + 0.25) / 2 = 0.375 red.
TEST(PixelAdapterFloat, AlphaExamples) {
  struct Case {
    const char* name;
    std::vector<PF> samples;
    bool ignore_alpha;
    bool written;
    PF expected;
  };
  const Case cases[] = {
      {"values outside 0..1 are kept", {{1, 2, -1, 0.5f}, {1, 4, -3, 0.5f}}, false, true, {1, 3, -2, 0.5f}},
      {"premultiplied average", {{1, 1, 0, 0}, {0, 0, 0, 0}}, false, true, {0.5f, 1, 0, 0}},
      {"alpha at or below 0 keeps its colour", {{-1, 0.5f, 0, 0}, {0, 0.25f, 0, 0}}, false, true,
       {-0.5f, 0.375f, 0, 0}},
      {"low alpha stays premultiplied", {{0.001f, 1, 1, 1}}, false, true, {0.001f, 0.001f, 0.001f, 0.001f}},
      {"ignore alpha skips below 0.001", {{0.0009f, 1, 1, 1}, {1, 0, 0, 0}}, true, true, {1, 0, 0, 0}},
      {"ignore alpha counts 0.001 as stored", {{0.001f, 1, 1, 1}}, true, true, {0.001f, 1, 1, 1}},
      {"ignore alpha, nothing usable", {{0.0f, 1, 1, 1}}, true, false, {}},
  };
  for (const Case& c : cases) {
    const auto r = Average<ArgbFloatAdapter>(c.samples, c.ignore_alpha);
    EXPECT_EQ(r.written, c.written) << c.name;
    if (!c.written) continue;
    // EXPECT_FLOAT_EQ allows a few ULPs, as float sums can differ in the last bits from the
    // decimal expectations.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r.pixel[i], c.expected[i]) << c.name << " channel " << i;
  }
}

// Both adapters round half up and clamp at 0 and at their maximum. 300 clamps to 255 in 8 bits but
// fits in 16 bits. 65534.5 rounds up to 65535, and NaN maps to 0.
TEST(PixelAdapter, RoundsHalfUpAndSaturates) {
  struct Case {
    float value;
    uint8_t expected8;
    uint16_t expected16;
  };
  const Case cases[] = {
      {127.5f, 128, 128}, {127.49f, 127, 127}, {-3.0f, 0, 0},           {255.4f, 255, 255},
      {300.0f, 255, 300}, {1e9f, 255, 65535}, {65534.5f, 255, 65535}, {std::numeric_limits<float>::quiet_NaN(), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Argb8Adapter::ToChannel(c.value), c.expected8) << c.value;
    EXPECT_EQ(Argb16Adapter::ToChannel(c.value), c.expected16) << c.value;
  }
}

// A uniform opaque area comes back unchanged whatever the sample count and taper.
template <typename Adapter, typename T>
void ExpectUniformAreaUnchanged(int32_t max_samples, std::array<T, 4> colour) {
  // Counts above `max_samples` are skipped: 480 for 8 bits, 256 for 16 bits.
  for (int32_t n : {1, 2, 3, 7, 16, 31, 48, 100, 144, 255, 256, 480}) {
    if (n > max_samples) continue;
    for (float taper : {0.0f, 0.1f, 1.0f, 2.5f, 10.0f})
      for (bool bidirectional : {false, true})
        for (bool ignore_alpha : {false, true}) {
          BlurSettings s;
          s.bidirectional = bidirectional;
          const SamplePositions pos(n, s);
          std::vector<float> weights;
          // Each sample's weight comes from its position along the smear and the taper, as the
          // blur pass weights it. A taper of 0 is included.
          for (int32_t i = 0; i < n; ++i) weights.push_back(TaperWeight(pos(i), taper));
          // Every sample is the same opaque colour, so any weighting must return that colour
          // exactly.
          const auto r = Average<Adapter>(std::vector<std::array<T, 4>>(n, colour), ignore_alpha, weights);
          ASSERT_TRUE(r.written);
          ASSERT_EQ(r.pixel, colour) << "n " << n << " taper " << taper << " bidirectional " << bidirectional
                                     << " ignore " << ignore_alpha;
        }
  }
}

TEST(PixelAdapter, UniformOpaqueAreaIsUnchanged) {
  // Channel values at the extremes (0, 1, 254, 255) catch rounding that drifts by one at either
  // end.
  ExpectUniformAreaUnchanged<Argb8Adapter, uint8_t>(480, {255, 255, 0, 77});
  ExpectUniformAreaUnchanged<Argb8Adapter, uint8_t>(480, {255, 1, 254, 128});
  ExpectUniformAreaUnchanged<Argb16Adapter, uint16_t>(256, {65535, 65535, 0, 30000});
  ExpectUniformAreaUnchanged<Argb16Adapter, uint16_t>(256, {65535, 1, 65534, 32768});
}

}  // namespace
}  // namespace smeartrace
