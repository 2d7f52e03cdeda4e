// The nearest-sample direction field.
#include "direction_field.h"

#include <gtest/gtest.h>

#include "test_images.h"

namespace smeartrace {
namespace {

using testing::Corner;

TEST(BuildDirectionField, SingleSampleFillsEveryPixel) {
  const PathSample s[] = {{2.0f, 2.0f, 0.6f, 0.8f, 0.25f}};
  const DirectionField f = BuildDirectionField(s, 5, 4);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      EXPECT_EQ(f.dir_row(y)[x].dir_x, 0.6f);
      EXPECT_EQ(f.dir_row(y)[x].dir_y, 0.8f);
      EXPECT_EQ(f.u_row(y)[x], 0.25f);
    }
}

TEST(BuildDirectionField, TiesGoToTheEarlierSample) {
  struct Case {
    const char* name;
    PathSample first, second;
    int32_t x, y;
  };
  const Case cases[] = {
      {"halfway between", {1, 0, 1, 0, 0.1f}, {3, 0, 0, 1, 0.9f}, 2, 0},
      {"halfway, later sample listed first", {3, 0, 0, 1, 0.9f}, {1, 0, 1, 0, 0.1f}, 2, 0},
      {"same position", {2, 2, 1, 0, 0.1f}, {2, 2, 0, 1, 0.9f}, 2, 2},
      // No half-pixel offset: a sample at (3.5, 4) is as far from pixel 3 as from pixel 4.
      {"half-pixel sample, left pixel", {3.5f, 4, 1, 0, 0.1f}, {3.5f, 4, 0, 1, 0.9f}, 3, 4},
  };
  for (const Case& c : cases) {
    const PathSample s[] = {c.first, c.second};
    const DirectionField f = BuildDirectionField(s, 6, 6);
    EXPECT_EQ(f.u_row(c.y)[c.x], c.first.u) << c.name;
    EXPECT_EQ(f.dir_row(c.y)[c.x].dir_x, c.first.dir_x) << c.name;
  }
}

TEST(BuildDirectionField, PixelsSitOnWholeCoordinates) {
  const PathSample s[] = {{3.0f, 4.0f, 1, 0, 0.2f}, {3.49f, 4.0f, 0, 1, 0.7f}, {3.51f, 4.0f, 0, -1, 0.8f}};
  const DirectionField f = BuildDirectionField(s, 6, 6);
  EXPECT_EQ(f.u_row(4)[3], 0.2f);  // distance 0 to the first sample
  EXPECT_EQ(f.u_row(4)[4], 0.8f);  // 3.51 is nearer to 4 than 3.49
}

TEST(BuildDirectionField, StraightPathGivesOneDirectionAndARamp) {
  const PF_PathVertex v[] = {Corner(2, 3), Corner(12, 3)};
  const auto samples = TessellatePath(v, 10);
  const DirectionField f = BuildDirectionField(samples, 16, 7);
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      EXPECT_FLOAT_EQ(f.dir_row(y)[x].dir_x, 1.0f);
      EXPECT_EQ(f.dir_row(y)[x].dir_y, 0.0f);
    }
    // Before the path's start the first sample's u, beyond its end the last one's.
    EXPECT_EQ(f.u_row(y)[0], samples.front().u);
    EXPECT_EQ(f.u_row(y)[15], samples.back().u);
    // The samples are not evenly spaced (handles on the vertices ease in and out), but u
    // still grows along the path.
    for (int32_t x = 1; x < 16; ++x) EXPECT_GE(f.u_row(y)[x], f.u_row(y)[x - 1]);
    EXPECT_EQ(f.u_row(y)[7], 0.5f);  // the t = 0.5 sample sits exactly on pixel 7
  }
}

TEST(BuildDirectionField, FarPixelsTakeTheFirstSample) {
  // Beyond 1e5 pixels no distance beats the starting best, so sample 0 wins.
  const PathSample s[] = {{2e5f, 0, 1, 0, 0.1f}, {1.5e5f, 0, 0, 1, 0.9f}};
  const DirectionField f = BuildDirectionField(s, 2, 2);
  EXPECT_EQ(f.u_row(0)[0], 0.1f);
}

TEST(BuildDirectionField, EmptySizesAndEmptyListsLeaveZeros) {
  const PathSample s[] = {{1, 1, 1, 0, 0.5f}};
  EXPECT_TRUE(BuildDirectionField(s, 0, 5).dir.empty());
  EXPECT_TRUE(BuildDirectionField(s, 5, 0).u.empty());
  const DirectionField f = BuildDirectionField({}, 3, 3);
  for (const FieldDirection& d : f.dir) EXPECT_EQ(d.dir_x * d.dir_x + d.dir_y * d.dir_y, 0.0f);
  for (float u : f.u) EXPECT_EQ(u, 0.0f);
}

TEST(BuildDirectionField, RefusesSizesItCannotHold) {
  EXPECT_THROW(DirectionField(2147483647, 2147483647), std::length_error);
}

}  // namespace
}  // namespace smeartrace
