// The engine entry as a whole: the progress schedule, pass-through exactness at every depth,
// the direction of the smear, empty and degenerate paths, and failure before any write.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "smeartrace_engine.h"
#include "test_images.h"

namespace smeartrace {
namespace {

using testing::Corner;
using testing::Pattern;
using testing::TestImage;

// Renders a one-pixel-wide column under a two-corner vertical path and collects each progress
// report. It checks that the total is always 100.
std::vector<int32_t> ProgressOf(int32_t height) {
  std::vector<int32_t> reports;
  TestImage<uint8_t> in(1, height), out(1, height);
  const PF_PathVertex path[] = {Corner(0, 0), Corner(0, 10)};
  RunBlurEngine<PixelDepth::kArgb8>(
      [&](int32_t current, int32_t total) {
        EXPECT_EQ(total, 100);
        reports.push_back(current);
      },
      path, in.view(), out.view(), BlurSettings{});
  return reports;
}

// The reports are fixed at 0, 10, 30, 40 and 60, then come per-row reports, then 100. The expected
// numbers fit one report every 50 rows at 60 + 40 · row / height, truncated. For height 120, rows
// 0, 50 and 100 give 60, 76.7 → 76 and 93.3 → 93. A height of 0 has no rows and so no row report.
TEST(RunBlurEngine, ProgressSchedule) {
  EXPECT_EQ(ProgressOf(120), (std::vector<int32_t>{0, 10, 30, 40, 60, 60, 76, 93, 100}));
  EXPECT_EQ(ProgressOf(0), (std::vector<int32_t>{0, 10, 30, 40, 60, 100}));
  // Heights up to 50 have only row 0 to report, hence a single extra 60.
  for (int32_t h : {1, 2, 49, 50}) EXPECT_EQ(ProgressOf(h), (std::vector<int32_t>{0, 10, 30, 40, 60, 60, 100})) << h;
  std::vector<int32_t> hd{0, 10, 30, 40};
  // For 1080 rows, each 50-row step adds 40 · 50 / 1080 ≈ 1.85 before truncation.
  for (int32_t v : {60, 60, 61, 63, 65, 67, 69, 71, 72, 74, 76, 78, 80, 82, 84, 85, 87, 89, 91, 93, 95, 97, 98})
    hd.push_back(v);
  hd.push_back(100);
  EXPECT_EQ(ProgressOf(1080), hd);
}

// Both schedules add each phase's time to the caller's record: every phase that ran takes some
// time, smoothing none when it is off, and a second render adds to the first.
TEST(RunBlurEngine, BothSchedulesAddTheirPhaseTimes) {
  TestImage<uint8_t> in = Pattern<uint8_t>(64, 64, 255), out(64, 64);
  const PF_PathVertex path[] = {Corner(0, 30), Corner(63, 34)};
  for (Schedule schedule : {Schedule::kReference, Schedule::kFast})
    for (float smoothness : {0.0f, 0.5f}) {
      SCOPED_TRACE(::testing::Message() << (schedule == Schedule::kFast ? "fast" : "reference") << ", smoothness "
                                      << smoothness);
      BlurSettings settings;
      settings.smoothness = smoothness;
      PhaseTimings timings;
      ExecutionOptions options;
      options.schedule = schedule;
      options.timings = &timings;
      RunBlurEngine<PixelDepth::kArgb8>({}, path, in.view(), out.view(), settings, options);
      // Tessellation, field and blur always run, so each must record a positive time.
      for (Phase phase : {Phase::kTessellation, Phase::kField, Phase::kBlur})
        EXPECT_GT(timings[phase], 0.0) << kPhaseNames[static_cast<int32_t>(phase)];
      if (smoothness > 0.0f) EXPECT_GT(timings[Phase::kSmoothing], 0.0);
      else EXPECT_EQ(timings[Phase::kSmoothing], 0.0);
      // Copied before the second render, which must add to the record rather than overwrite it.
      const PhaseTimings first = timings;
      RunBlurEngine<PixelDepth::kArgb8>({}, path, in.view(), out.view(), settings, options);
      EXPECT_GT(timings[Phase::kBlur], first[Phase::kBlur]);
    }
}

TEST(RunBlurEngine, RunsWithoutAProgressCallback) {
  TestImage<uint8_t> in = Pattern<uint8_t>(9, 7, 255), out(9, 7);
  const PF_PathVertex path[] = {Corner(0, 3), Corner(8, 3)};
  // `{}` is an empty progress callback, and the render must still run and change the picture.
  RunBlurEngine<PixelDepth::kArgb8>({}, path, in.view(), out.view(), BlurSettings{});
  EXPECT_FALSE(in.same_pixels(out));
}

// Renders `settings` at every depth over a small pattern and reports whether each output
// equals its input bit for bit; also checks the input and the row padding stay untouched.
template <typename T>
bool RendersAsCopy(std::span<const PF_PathVertex> path, const BlurSettings& settings, double max) {
  TestImage<T> in = Pattern<T>(12, 9, max);
  // In float, a NaN red and a −0 green test that a pass-through copies bits, not values that
  // merely compare equal.
  if constexpr (sizeof(T) == 4) in.set(5, 5, 1.0f, std::numeric_limits<float>::quiet_NaN(), -0.0f, 7.5f);
  const TestImage<T> original = in;
  TestImage<T> out(12, 9);
  // Fills the whole buffer, padding included, with 42 so that any write into the padding shows.
  for (T& v : out.data) v = static_cast<T>(42);
  RunBlurEngine<TestImage<T>::depth()>({}, path, in.view(), out.view(), settings);
  EXPECT_EQ(std::memcmp(in.data.data(), original.data.data(), in.data.size() * sizeof(T)), 0) << "input written";
  // Checks every channel between the last pixel and the row stride.
  for (int32_t y = 0; y < out.height; ++y)
    for (int32_t i = out.width * 4; i < out.row_channels; ++i)
      EXPECT_EQ(out.data[static_cast<size_t>(y) * out.row_channels + i], static_cast<T>(42)) << "padding written";
  // same_pixels compares bytes, so NaN payloads and the sign of zero count.
  return in.same_pixels(out);
}

TEST(RunBlurEngine, PassThroughIsExactAtEveryDepth) {
  const PF_PathVertex line[] = {Corner(1, 1), Corner(10, 7)};
  const PF_PathVertex point[] = {Corner(4, 4)};
  const PF_PathVertex same[] = {Corner(4, 4), Corner(4, 4), Corner(4, 4)};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const double dnan = std::numeric_limits<double>::quiet_NaN();
  const PF_PathVertex nan_path[] = {Corner(dnan, 1), Corner(10, dnan)};
  struct Case {
    const char* name;
    std::span<const PF_PathVertex> path;
    BlurSettings settings;
  };
  BlurSettings zero_blur;
  // Each case is expected to leave the picture unchanged: zero or non-finite strengths, or a path
  // with no usable segment.
  zero_blur.start_blur = zero_blur.end_blur = 0.0f;
  BlurSettings zero_amount;
  zero_amount.amount = 0.0f;
  BlurSettings nan_amount;
  nan_amount.amount = nan;
  BlurSettings inf_amount;
  inf_amount.amount = std::numeric_limits<float>::infinity();
  BlurSettings nan_blur;
  nan_blur.start_blur = nan;
  nan_blur.smoothness = nan;
  const Case cases[] = {
      {"start and end blur 0", line, zero_blur},
      {"blur amount 0", line, zero_amount},
      {"no vertex", {}, BlurSettings{}},
      {"one vertex", point, BlurSettings{}},
      {"every point skipped", same, BlurSettings{}},
      {"NaN vertices", nan_path, BlurSettings{}},
      {"NaN amount", line, nan_amount},
      {"infinite amount", line, inf_amount},
      {"NaN strength and smoothness", line, nan_blur},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(RendersAsCopy<uint8_t>(c.path, c.settings, 255)) << c.name;
    EXPECT_TRUE(RendersAsCopy<uint16_t>(c.path, c.settings, 65535)) << c.name;
    EXPECT_TRUE(RendersAsCopy<float>(c.path, c.settings, 1.0)) << c.name;
  }
  // Guards against the helper passing everything: the same line with default settings must change
  // pixels.
  EXPECT_FALSE(RendersAsCopy<uint8_t>(line, BlurSettings{}, 255)) << "a real blur changes the picture";
}

// Left half opaque red, right half opaque blue, path running left to right along the middle.
struct EdgeResult {
  // The red channel just left (x = 17) and just right (x = 22) of the colour edge at x = 20, on
  // the path's row.
  uint8_t left_of_edge_red, right_of_edge_red;
};
EdgeResult SmearAcrossEdge(bool reverse, bool bidirectional) {
  TestImage<uint8_t> in(40, 5), out(40, 5);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 40; ++x) in.set(x, y, 255, x < 20 ? 255 : 0, 0, x < 20 ? 0 : 255);
  const PF_PathVertex path[] = {Corner(0, 2), Corner(39, 2)};
  BlurSettings s;
  s.amount = 16.0f;
  s.taper = 0.0f;
  s.smoothness = 0.0f;
  // Taper and smoothness are off, so the smear follows the straight path at full weight.
  s.not_reversed = !reverse;
  s.bidirectional = bidirectional;
  RunBlurEngine<PixelDepth::kArgb8>({}, path, in.view(), out.view(), s);
  // Index 1 of an ARGB pixel is red.
  return {out.at(17, 2)[1], out.at(22, 2)[1]};
}

TEST(RunBlurEngine, SamplesLieBehindAheadOrOnBothSides) {
  // Gathering from behind leaves the red side pure and carries red past the edge. Gathering ahead
  // does the reverse. Bidirectional mixes on both sides.
  const EdgeResult behind = SmearAcrossEdge(false, false);  // Reverse off: gathers from the left
  EXPECT_EQ(behind.left_of_edge_red, 255);
  EXPECT_GT(behind.right_of_edge_red, 0);
  const EdgeResult ahead = SmearAcrossEdge(true, false);
  EXPECT_LT(ahead.left_of_edge_red, 255);
  EXPECT_EQ(ahead.right_of_edge_red, 0);
  const EdgeResult both = SmearAcrossEdge(false, true);
  EXPECT_LT(both.left_of_edge_red, 255);
  EXPECT_GT(both.right_of_edge_red, 0);
}

TEST(RunBlurEngine, UniformOpaqueImageIsUnchanged) {
  TestImage<uint8_t> in(30, 20), out(30, 20);
  in.fill(255, 10, 200, 99);
  const PF_PathVertex path[] = {testing::Smooth(2, 2, 2, 2, 20, 0), testing::Smooth(28, 18, 10, 25, 28, 18)};
  BlurSettings s;
  s.bidirectional = true;
  s.samples = 64;
  RunBlurEngine<PixelDepth::kArgb8>({}, path, in.view(), out.view(), s);
  // Bidirectional sampling with 64 samples over a curved path must still return the uniform colour
  // exactly.
  EXPECT_TRUE(in.same_pixels(out));
}

uint64_t Fnv1a(const void* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  // FNV-1a over raw bytes, so any change of a single bit in the output changes the hash.
  for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
  return h;
}

template <typename T>
uint64_t RenderHash(const BlurSettings& s, double max) {
  // Built with padding 0, so the hash covers pixel bytes only.
  TestImage<T> in = Pattern<T>(48, 32, max), out(48, 32, 0);
  const PF_PathVertex path[] = {testing::Smooth(4, 28, 4, 28, 10, 2), testing::Smooth(24, 10, 18, 12, 30, 8),
                                testing::Smooth(44, 26, 44, 10, 44, 26)};
  RunBlurEngine<TestImage<T>::depth()>({}, path, in.view(), out.view(), s);
  return Fnv1a(out.data.data(), out.data.size() * sizeof(T));
}

// The look of saved projects must never drift: these are the bits of reference renders.
// A change here is a change in every user's renders.
TEST(RunBlurEngine, ReferenceRendersKeepTheirBits) {
  BlurSettings defaults;
  BlurSettings variant;
  // The variant changes most settings at once, so one hash covers their combined paths.
  variant.amount = 120.0f;
  variant.start_blur = 30.0f;
  variant.start_fall_off = 20.0f;
  variant.end_fall_off = 70.0f;
  variant.taper = 0.0f;
  variant.bidirectional = true;
  variant.dynamic_sampling = false;
  variant.samples = 24;
  variant.smoothness = 0.123f;
  variant.ignore_alpha = true;
  struct Case {
    const char* name;
    uint64_t hash;
    uint64_t expected;
  };
  const Case cases[] = {
      {"8-bit defaults", RenderHash<uint8_t>(defaults, 255), 0xa0d7727e2a20f4ffull},
      {"16-bit defaults", RenderHash<uint16_t>(defaults, 65535), 0xc71395e05c0cfe66ull},
      {"float defaults", RenderHash<float>(defaults, 1.0), 0xbcd038f5f1fc8039ull},
      {"8-bit variant", RenderHash<uint8_t>(variant, 255), 0x45b9461dbc5d08full},
      {"16-bit variant", RenderHash<uint16_t>(variant, 65535), 0x118fc94915b9469bull},
      {"float variant", RenderHash<float>(variant, 1.0), 0x979742f9aabcca3dull},
  };
  // On failure, the actual hash is printed in hex.
  for (const Case& c : cases) EXPECT_EQ(c.hash, c.expected) << c.name << std::hex << " 0x" << c.hash;
}

TEST(RunBlurEngine, ZeroSizedOutputWritesNothing) {
  TestImage<uint8_t> in(4, 4);
  const PF_PathVertex path[] = {Corner(0, 0), Corner(3, 3)};
  for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{0, 0}}) {
    // With zero width or height there is nothing to write, so a null data pointer must never be
    // touched.
    ImageView out{nullptr, 0, w, h, PixelDepth::kArgb8};
    EXPECT_NO_THROW(RunBlurEngine<PixelDepth::kArgb8>({}, path, in.view(), out, BlurSettings{}));
  }
}

TEST(RunBlurEngine, SizeTooLargeFailsBeforeTouchingTheOutput) {
  // The views point nowhere: any pixel access would crash, so a clean throw proves none happened.
  const ImageView huge{nullptr, 0, 2147483647, 2147483647, PixelDepth::kArgbFloat};
  const PF_PathVertex path[] = {Corner(0, 0), Corner(3, 3)};
  std::vector<int32_t> reports;
  EXPECT_THROW(RunBlurEngine<PixelDepth::kArgbFloat>([&](int32_t c, int32_t) { reports.push_back(c); }, path, huge,
                                                     huge, BlurSettings{}),
               std::length_error);
  // The failure comes after the report of 30 and before 40. Any phases reported earlier must not
  // write pixels.
  EXPECT_EQ(reports, (std::vector<int32_t>{0, 10, 30}));
}

}  // namespace
}  // namespace smeartrace
