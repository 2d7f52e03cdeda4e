// Per-pixel arithmetic of the blur: strength ramp, pass-through tests, sample counts, sample
// positions, taper weights and the row progress values.
#include "blur_kernel.h"

#include <gtest/gtest.h>

#include <limits>

namespace smeartrace {
namespace {

// Sets only the ramp fields and leaves the rest at BlurSettings' defaults. Reverse is stored
// negated, so reverse true means not_reversed false.
BlurSettings Ramp(float start_blur, float end_blur, float start_fall_off, float end_fall_off, bool reverse) {
  BlurSettings s;
  s.start_blur = start_blur;
  s.end_blur = end_blur;
  s.start_fall_off = start_fall_off;
  s.end_fall_off = end_fall_off;
  s.not_reversed = !reverse;
  return s;
}

TEST(Strength, RampAndReverse) {
  struct Case {
    const char* name;
    BlurSettings settings;
    float u, expected;
  };
  // Traced for Ramp(80, 20, 40, 60, reverse on): u 0.1 lies before the 0.4 fall-off and takes
  // Start Blur, 0.8. u 0.5 lies halfway from 0.4 to 0.6 and takes halfway from 0.8 to 0.2, which
  // is 0.5. When the fall-offs are equal, crossed or 0.1 percent apart, u no longer matters and
  // strength is the mean, (80 + 20) / 2 percent.
  const Case cases[] = {
      // Reverse off exchanges the ends: Start Blur governs the end of the path.
      {"reverse off, u 0 takes End Blur", Ramp(100, 0, 0, 100, false), 0.0f, 0.0f},
      {"reverse off, strength equals u", Ramp(100, 0, 0, 100, false), 0.25f, 0.25f},
      {"reverse off, u 1 takes Start Blur", Ramp(100, 0, 0, 100, false), 1.0f, 1.0f},
      {"reverse on, u 0 takes Start Blur", Ramp(100, 0, 0, 100, true), 0.0f, 1.0f},
      {"reverse on, strength 1 - u", Ramp(100, 0, 0, 100, true), 0.25f, 0.75f},
      {"before start fall-off", Ramp(80, 20, 40, 60, true), 0.1f, 0.8f},
      {"after end fall-off", Ramp(80, 20, 40, 60, true), 0.9f, 0.2f},
      {"middle of the fall-off", Ramp(80, 20, 40, 60, true), 0.5f, 0.5f},
      {"equal fall-offs take the mean", Ramp(80, 20, 50, 50, false), 0.9f, 0.5f},
      {"crossed fall-offs take the mean", Ramp(80, 20, 70, 30, true), 0.0f, 0.5f},
      {"span 0.1 percent takes the mean", Ramp(80, 20, 50, 50.1f, true), 0.0f, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Strength(MakeBlurConstants(c.settings), c.u), c.expected, 1e-6f) << c.name;
}

TEST(PlanPixel, PassThroughTests) {
  struct Case {
    const char* name;
    float start_blur, amount, dx, dy;
    bool planned;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Strength enters the step vector twice, so at strength 1 and a unit direction the reach is the
  // amount itself: 0.009 px passes through and 0.01 px is planned. A direction shortened to 0.01
  // still reaches 5 px. Any NaN or infinite input, or a step vector that overflows, is not
  // planned.
  const Case cases[] = {
      {"zero strength", 0.0f, 500.0f, 1, 0, false},
      {"strength 0.1 percent", 0.1f, 500.0f, 1, 0, false},
      {"zero direction", 100.0f, 500.0f, 0, 0, false},
      {"zero amount", 100.0f, 0.0f, 1, 0, false},
      {"reach under 0.01 px", 100.0f, 0.009f, 1, 0, false},
      {"reach of 0.01 px", 100.0f, 0.01f, 1, 0, true},
      {"shortened direction", 100.0f, 500.0f, 0.01f, 0, true},
      {"NaN direction", 100.0f, 500.0f, nan, 0, false},
      {"NaN amount", 100.0f, nan, 1, 0, false},
      {"infinite amount", 100.0f, inf, 1, 0, false},
      {"NaN strength", nan, 500.0f, 1, 0, false},
      {"step vector overflows", 1e20f, 1e10f, 1, 0, false},
  };
  for (const Case& c : cases) {
    BlurSettings s = Ramp(c.start_blur, c.start_blur, 0, 100, false);
    s.amount = c.amount;
    PixelPlan plan;
    EXPECT_EQ(PlanPixel(MakeBlurConstants(s), c.dx, c.dy, 0.5f, plan), c.planned) << c.name;
  }
}

TEST(PlanPixel, StrengthEntersTwice) {
  BlurSettings s = Ramp(50, 50, 0, 100, false);
  s.amount = 40.0f;
  PixelPlan plan;
  // Traced: strength 0.5 scales the amount 40 to 20, then scales that again to 10, along the
  // direction (0, −1).
  ASSERT_TRUE(PlanPixel(MakeBlurConstants(s), 0.0f, -1.0f, 0.5f, plan));
  EXPECT_EQ(plan.vx, 0.0f);
  EXPECT_EQ(plan.vy, -10.0f);  // a quarter of the amount: 0.5 * (40 * 0.5)
}

TEST(SampleCount, Table) {
  struct Case {
    const char* name;
    bool dynamic, bidirectional;
    int32_t samples;
    float reach;
    int32_t expected;
  };
  // Fixed counts are clamped to 1…32. Dynamic counts are ceil(reach / spacing), held to a range
  // chosen by samples. With 16, spacing is 1.5 and the range 4…48, so 30 / 1.5 = 20. With 64,
  // spacing is 0.75 and the range 48…480. Bidirectional takes ceil(0.75 × count): 10 / 1.5 rounds
  // up to 7, and 0.75 × 7 = 5.25 rounds up to 6. A reach of 3e38 is held at the top.
  const Case cases[] = {
      {"fixed keeps samples", false, false, 16, 100.0f, 16},
      {"fixed caps at 32", false, false, 64, 100.0f, 32},
      {"fixed raises to 1", false, false, -5, 100.0f, 1},
      {"16: ceil(reach / 1.5)", true, false, 16, 30.0f, 20},
      {"16: held at lo 4", true, false, 16, 1.0f, 4},
      {"16: held at hi 48", true, false, 16, 1000.0f, 48},
      {"16 bidirectional: ceil(0.75 ceil(r/1.5))", true, true, 16, 30.0f, 15},
      {"16 bidirectional rounds up", true, true, 16, 10.0f, 6},  // ceil(0.75 * 7) = 6
      {"4: spacing 3, lo 1", true, false, 4, 3.0f, 1},
      {"4: hi 7", true, false, 4, 1000.0f, 7},
      {"4 bidirectional, reach 3: one sample", true, true, 4, 3.0f, 1},
      {"32: lo 14", true, false, 32, 0.5f, 14},
      {"32: hi 144", true, false, 32, 1e6f, 144},
      {"64: spacing 0.75, lo 48", true, false, 64, 1.0f, 48},
      {"64: ceil(reach / 0.75)", true, false, 64, 300.0f, 400},
      {"64: hi 480", true, false, 64, 1e6f, 480},
      {"zero samples: infinite spacing held at 3", true, false, 0, 100.0f, 1},
      {"huge reach never overflows", true, false, 16, 3e38f, 48},
  };
  for (const Case& c : cases) {
    BlurSettings s;
    s.dynamic_sampling = c.dynamic;
    s.bidirectional = c.bidirectional;
    s.samples = c.samples;
    EXPECT_EQ(SampleCount(MakeBlurConstants(s), c.reach), c.expected) << c.name;
  }
}

TEST(SamplePositions, AheadBehindAndBothSides) {
  struct Case {
    const char* name;
    bool bidirectional, not_reversed;
    float first, last;
  };
  // Only the first and last of four positions are checked. They fit (i + 0.5) / 4 ahead, the same
  // offsets negated behind (−0.875 up to −0.125), and (2i + 1) / 4 − 1 on both sides, where
  // reverse makes no difference.
  const Case cases[] = {
      {"reverse on: ahead", false, false, 0.125f, 0.875f},
      {"reverse off: behind", false, true, -0.875f, -0.125f},
      {"bidirectional", true, true, -0.75f, 0.75f},
      {"bidirectional, reverse on", true, false, -0.75f, 0.75f},
  };
  for (const Case& c : cases) {
    BlurSettings s;
    s.bidirectional = c.bidirectional;
    s.not_reversed = c.not_reversed;
    const SamplePositions pos(4, s);
    EXPECT_EQ(pos(0), c.first) << c.name;
    EXPECT_EQ(pos(3), c.last) << c.name;
  }
  BlurSettings both;
  both.bidirectional = true;
  EXPECT_EQ(SamplePositions(1, both)(0), 0.0f);  // a single sample sits on the pixel itself
}

TEST(SampleCoordinate, TruncatesThenClamps) {
  struct Case {
    const char* name;
    float step, pos;
    int32_t pixel, limit, expected;
  };
  // Expected values fit pixel + step × pos + 0.5, truncated toward zero and then clamped to
  // 0…limit. For example, 3 − 0.6 + 0.5 = 2.9 gives 2, and 3 − 3.7 + 0.5 = −0.2 gives 0. Infinity
  // clamps to 9 and NaN lands on 0.
  const Case cases[] = {
      {"rounds half up", 1.0f, 0.0f, 3, 9, 3},
      {"2.4 + 0.5 truncates to 2", -0.6f, 1.0f, 3, 9, 2},
      {"-0.7 truncates toward zero", -3.7f, 1.0f, 3, 9, 0},
      {"far negative clamps to 0", -1e9f, 1.0f, 3, 9, 0},
      {"beyond the edge clamps", 40.0f, 1.0f, 3, 9, 9},
      {"infinite clamps", std::numeric_limits<float>::infinity(), 1.0f, 3, 9, 9},
      {"NaN reads the first column", std::numeric_limits<float>::quiet_NaN(), 1.0f, 3, 9, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SampleCoordinate(c.step, c.pos, c.pixel, c.limit), c.expected) << c.name;
}

// The expected values fit (1 − |first|) raised to the second: 0.75¹ = 0.75 and 0.5² = 0.25. A
// second argument of 0 or −1 gives 1.
TEST(TaperWeight, LinearAtOneFlatAtZero) {
  EXPECT_EQ(TaperWeight(-0.25f, 0.0f), 1.0f);
  EXPECT_EQ(TaperWeight(-0.25f, -1.0f), 1.0f);
  EXPECT_EQ(TaperWeight(-0.25f, 1.0f), 0.75f);
  EXPECT_EQ(TaperWeight(0.5f, 2.0f), 0.25f);
}

}  // namespace
}  // namespace smeartrace
