// Step counts and tessellation of the mask path.
#include "path_tessellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_images.h"

namespace smeartrace {
namespace {

using testing::Corner;
using testing::Smooth;

// One row of the step-count table. The fixed rows always expect 100 steps; the dynamic rows are
// clamped to the range 20 to 300.
struct StepCase {
  const char* name;
  bool dynamic;
  int32_t samples;
  float blur;
  int32_t w, h;
  int32_t expected;
};

TEST(SegmentStepCount, Table) {
  // In the dynamic rows, 1080p with blur 50 and 16 samples gives (0.075 · 50 + 6.25) · 16 = 160.
  // One pixel more area takes the factor 1.3 (208). A zero-size image takes 0.7 (112), and 320x240
  // takes 0.7 too: 4 · 6.25 · 0.7 = 17.5, which is raised to 20.
  const StepCase cases[] = {
      {"fixed ignores everything", false, 64, 500.0f, 4000, 4000, 100},
      {"fixed with tiny image", false, 4, 0.0f, 1, 1, 100},
      {"1080p blur 50 samples 16", true, 16, 50.0f, 1920, 1080, 160},
      {"exactly 640x480 takes factor 1", true, 4, 0.0f, 640, 480, 25},
      {"small image factor 0.7 then raised to 20", true, 4, 0.0f, 320, 240, 20},
      {"just above 1080p area takes 1.3", true, 16, 50.0f, 1921, 1080, 208},
      {"long blur clamps to 300 small", true, 16, 500.0f, 32, 32, 300},
      {"long blur clamps to 300 large", true, 16, 500.0f, 4000, 3000, 300},
      {"truncates toward zero", true, 5, 11.0f, 640, 480, 35},  // (0.825+6.25)*5 = 35.375
      {"area beyond 32 bits does not overflow", true, 16, 50.0f, 65536, 65536, 208},
      {"zero size image takes 0.7", true, 16, 50.0f, 0, 0, 112},
      {"NaN blur length is held to the minimum", true, 16, std::numeric_limits<float>::quiet_NaN(), 64, 64, 20},
      {"infinite blur length clamps to 300", true, 16, std::numeric_limits<float>::infinity(), 64, 64, 300},
      {"negative steps raise to 20", true, -64, 50.0f, 64, 64, 20},
  };
  for (const StepCase& c : cases)
    EXPECT_EQ(SegmentStepCount(c.dynamic, c.samples, c.blur, c.w, c.h), c.expected) << c.name;
}

TEST(TessellatePath, StraightTwoVertexPath) {
  const PF_PathVertex v[] = {Corner(10, 20), Corner(110, 20)};
  const auto samples = TessellatePath(v, 100);
  // t = 0 has a zero derivative on a segment without handles, and t = 1 is never sampled.
  ASSERT_EQ(samples.size(), 99u);
  for (size_t i = 0; i < samples.size(); ++i) {
    // t is computed in float the same way, so that EXPECT_FLOAT_EQ compares like with like.
    const float t = static_cast<float>(i + 1) * (1.0f / 100.0f);
    EXPECT_FLOAT_EQ(samples[i].dir_x, 1.0f) << i;
    EXPECT_EQ(samples[i].dir_y, 0.0f) << i;
    EXPECT_FLOAT_EQ(samples[i].u, t) << i;
    EXPECT_FLOAT_EQ(samples[i].y, 20.0f) << i;
    if (i > 0) {
      EXPECT_GT(samples[i].x, samples[i - 1].x);
    }
  }
  EXPECT_GT(samples.front().x, 10.0f);
  EXPECT_LT(samples.back().x, 110.0f);
  EXPECT_LT(samples.back().u, 1.0f);  // the last vertex is never a sample
}

TEST(TessellatePath, HandlesAreAbsolutePositions) {
  // Handles given as absolute points: the curve bulges towards y = 40, and the tangent at
  // t = 0 points at the out handle (straight down the y axis here).
  const PF_PathVertex v[] = {Smooth(0, 0, 0, 0, 0, 40), Smooth(100, 0, 100, 40, 100, 0)};
  const auto samples = TessellatePath(v, 4);
  // The handle gives t = 0 a nonzero tangent, so here t = 0 is kept: t = 0, 0.25, 0.5 and 0.75.
  ASSERT_EQ(samples.size(), 4u);
  EXPECT_EQ(samples[0].x, 0.0f);
  EXPECT_EQ(samples[0].y, 0.0f);
  EXPECT_EQ(samples[0].dir_x, 0.0f);
  EXPECT_EQ(samples[0].dir_y, 1.0f);
  EXPECT_EQ(samples[0].u, 0.0f);
  EXPECT_FLOAT_EQ(samples[2].x, 50.0f);  // t = 0.5: midpoint by symmetry
  EXPECT_FLOAT_EQ(samples[2].y, 30.0f);  // 0.75 of the handle height
  EXPECT_FLOAT_EQ(samples[2].dir_x, 1.0f);
}

TEST(TessellatePath, ShortSegmentCountsAsOnePixel) {
  const PF_PathVertex v[] = {Corner(0, 0), Corner(0.5, 0)};
  // A chord of 0.5 px is raised to 1, so the segment is not treated as having zero length.
  EXPECT_EQ(SegmentLengths(v), std::vector<float>{1.0f});
  const auto samples = TessellatePath(v, 10);
  ASSERT_EQ(samples.size(), 9u);
  EXPECT_FLOAT_EQ(samples.front().u, 0.1f);
  EXPECT_FLOAT_EQ(samples.back().u, 0.9f);
}

TEST(TessellatePath, SegmentsShareUByChordLength) {
  // Lengths 30 and 10: the first segment covers u in [0, 0.75), the second [0.75, 1).
  const PF_PathVertex v[] = {Corner(0, 0), Corner(30, 0), Corner(30, 10)};
  const auto samples = TessellatePath(v, 10);
  // Nine samples per segment, because t = 0 is dropped on each corner segment.
  ASSERT_EQ(samples.size(), 18u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_LT(samples[i].u, 0.75f);
    EXPECT_FLOAT_EQ(samples[i].dir_x, 1.0f);
  }
  // Sample 8 is t = 0.9 on the first segment: 0.75 · 0.9 = 0.675. Sample 9 is t = 0.1 on the
  // second: 0.75 + 0.25 · 0.1 = 0.775.
  EXPECT_FLOAT_EQ(samples[8].u, 0.675f);
  EXPECT_FLOAT_EQ(samples[9].u, 0.775f);
  for (size_t i = 9; i < 18; ++i) {
    EXPECT_GE(samples[i].u, 0.75f);
    EXPECT_FLOAT_EQ(samples[i].dir_y, 1.0f);
  }
}

TEST(TessellatePath, DegenerateInputsGiveNoSamples) {
  const PF_PathVertex one[] = {Corner(5, 5)};
  const PF_PathVertex same[] = {Corner(5, 5), Corner(5, 5), Corner(5, 5)};
  // An empty path, a single vertex and coincident vertices all have no length to spread u over.
  EXPECT_TRUE(TessellatePath({}, 100).empty());
  EXPECT_TRUE(TessellatePath(one, 100).empty());
  EXPECT_TRUE(TessellatePath(same, 100).empty());
}

TEST(TessellatePath, ReservesTheMostItCanHold) {
  std::vector<PathSample> samples;
  // Four vertices make three segments of 50 steps, so at least 150 samples.
  ReserveSampleList(samples, 4, 50);
  EXPECT_GE(samples.capacity(), 150u);
  std::vector<PathSample> none;
  ReserveSampleList(none, 1, 50);
  EXPECT_EQ(none.capacity(), 0u);
  std::vector<PathSample> huge;
  // The segment count times 300 overflows size_t, so the call must throw std::length_error rather
  // than reserve a wrapped size.
  EXPECT_THROW(ReserveSampleList(huge, std::numeric_limits<size_t>::max() / 8, 300), std::length_error);
}

TEST(TessellatePath, NonFiniteVerticesDoNotCrash) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const PF_PathVertex v[] = {Corner(nan, 0), Corner(inf, 3), Corner(1e300, -1e300), Corner(4, 4)};
  const auto samples = TessellatePath(v, 20);
  // Three segments of 20 steps can give at most 60 samples. The test only requires no crash and a
  // bounded count.
  EXPECT_LE(samples.size(), 60u);
}

}  // namespace
}  // namespace smeartrace
