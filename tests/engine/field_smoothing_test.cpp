// Gaussian smoothing of the direction field.
#include "field_smoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace smeartrace {
namespace {

// Every pixel gets the same direction and the same u, so the only change smoothing can make to it
// is rounding.
DirectionField ConstantField(int32_t w, int32_t h, float dx, float dy, float u) {
  DirectionField f(w, h);
  for (auto& d : f.dir) d = FieldDirection{dx, dy};
  for (auto& v : f.u) v = u;
  return f;
}

// Left half points right, right half points left.
DirectionField OpposingField(int32_t w, int32_t h) {
  // For w = 8, w / 2 = 4: columns 0 to 3 point right with u = 0, and columns 4 to 7 point left
  // with u = 1, so the border lies between columns 3 and 4.
  DirectionField f(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      f.dir_row(y)[x] = FieldDirection{x < w / 2 ? 1.0f : -1.0f, 0.0f};
      f.u_row(y)[x] = x < w / 2 ? 0.0f : 1.0f;
    }
  return f;
}

// Compares every component with != and no tolerance, so it is only used where the smoothing must
// leave each bit as it was; the loop assumes both fields have the same size.
bool SameField(const DirectionField& a, const DirectionField& b) {
  for (size_t i = 0; i < a.u.size(); ++i)
    if (a.u[i] != b.u[i] || a.dir[i].dir_x != b.dir[i].dir_x || a.dir[i].dir_y != b.dir[i].dir_y) return false;
  return true;
}

TEST(SmoothingWeights, KernelSizes) {
  struct Case {
    const char* name;
    float smoothness;
    size_t weights;  // r + 1; 0 = no smoothing
  };
  // The rows fit a radius of ceil(50 * smoothness) when it reaches 0.1 px: 0.123 gives 6.15, which
  // rounds up to 7, so 8 weights; 0.002 gives exactly 0.1, which rounds up to 1, so 2 weights.
  // Negative, NaN and infinite inputs give no weights at all.
  const Case cases[] = {
      {"zero", 0.0f, 0},       {"below 0.1 px", 0.001f, 0}, {"just 0.1 px", 0.002f, 2},
      {"0.123 rounds up", 0.123f, 8}, {"default 0.5", 0.5f, 26}, {"whole 1.0", 1.0f, 51},
      {"negative", -1.0f, 0},  {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
      {"infinite", std::numeric_limits<float>::infinity(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SmoothingWeights(c.smoothness).size(), c.weights) << c.name;
}

TEST(SmoothingWeights, GaussianWithSigmaAThirdOfTheSize) {
  const std::vector<float> w = SmoothingWeights(0.5f);  // s = 25, sigma = 8.333
  EXPECT_EQ(w[0], 1.0f);
  // The tap at distance 25 is exp(-25² / (2 · 8.333²)) = exp(-625 / 138.9), which is about
  // exp(-4.5).
  EXPECT_NEAR(w[25], std::exp(-625.0 / (2.0 * 8.3333333 * 8.3333333)), 1e-6);  // about e^-4.5
  // The weights must fall strictly from the centre tap outwards.
  for (size_t k = 1; k < w.size(); ++k) EXPECT_LT(w[k], w[k - 1]);
  // s = 0.1 gives sigma = 0.0333, and the tap at distance 1 is exp(-1 / (2 · 0.00111)) =
  // exp(-450), which is below the smallest float.
  EXPECT_EQ(SmoothingWeights(0.002f)[1], 0.0f);  // exp(-450) underflows
}

TEST(SmoothingWeights, AbsurdRadiusIsRefused) {
  // 1e30 * 50 is a radius no vector can hold, so the call must throw std::length_error.
  EXPECT_THROW(SmoothingWeights(1e30f), std::length_error);
}

TEST(SmoothDirectionField, CasesThatLeaveTheFieldUnchanged) {
  struct Case {
    const char* name;
    DirectionField field;
    float smoothness;
    float tolerance;  // 0: bit for bit
  };
  // The second row has a nonzero radius, but its outer weight is 0.0f, so the blur must still be
  // bit for bit exact. The one-pixel row reads only itself because the edges are clamped.
  Case cases[] = {
      {"below the threshold", OpposingField(8, 3), 0.001f, 0.0f},
      {"weights underflow", OpposingField(8, 3), 0.002f, 0.0f},
      {"one pixel: every tap reads itself", ConstantField(1, 1, 0.6f, -0.8f, 0.25f), 1.0f, 1e-6f},
      {"constant field, up to rounding", ConstantField(9, 7, 0.6f, 0.8f, 0.5f), 0.5f, 1e-6f},
  };
  for (Case& c : cases) {
    // The field is copied before smoothing because SmoothDirectionField overwrites it in place.
    const DirectionField before = c.field;
    SmoothDirectionField(c.field, c.field.width, c.field.height, c.smoothness);
    if (c.tolerance == 0.0f) {
      EXPECT_TRUE(SameField(before, c.field)) << c.name;
      continue;
    }
    for (size_t i = 0; i < before.u.size(); ++i) {
      EXPECT_NEAR(c.field.dir[i].dir_x, before.dir[i].dir_x, c.tolerance) << c.name;
      EXPECT_NEAR(c.field.dir[i].dir_y, before.dir[i].dir_y, c.tolerance) << c.name;
      EXPECT_NEAR(c.field.u[i], before.u[i], c.tolerance) << c.name;
    }
  }
}

// Smoothness 0.04 gives s = 2. The column and the row carry the same five directions, so the
// vertical pass on the column must match the horizontal pass on the row, index for index.
TEST(SmoothDirectionField, OnePixelWideAndHighImagesKeepTheirCrossAxis) {
  // A 1-pixel-wide image varies only down the column: the horizontal pass is an identity.
  DirectionField column(1, 5);
  for (int32_t y = 0; y < 5; ++y) column.dir_row(y)[0] = FieldDirection{y < 2 ? 1.0f : 0.0f, y < 2 ? 0.0f : 1.0f};
  DirectionField row(5, 1);
  for (int32_t x = 0; x < 5; ++x) row.dir_row(0)[x] = FieldDirection{x < 2 ? 1.0f : 0.0f, x < 2 ? 0.0f : 1.0f};
  SmoothDirectionField(column, 1, 5, 0.04f);
  SmoothDirectionField(row, 5, 1, 0.04f);
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(column.dir_row(i)[0].dir_x, row.dir_row(0)[i].dir_x) << i;
    EXPECT_FLOAT_EQ(column.dir_row(i)[0].dir_y, row.dir_row(0)[i].dir_y) << i;
  }
}

// The border lies between x = 19 and x = 20. Averaging unit vectors that point in opposite
// directions cancels them, so the length drops there. Every column is constant down its height, so
// the vertical pass does not change row 2.
TEST(SmoothDirectionField, OpposingDirectionsShrinkAtTheirBorder) {
  DirectionField f = OpposingField(40, 4);
  SmoothDirectionField(f, 40, 4, 0.2f);  // s = 10
  const auto length = [&](int32_t x) { return std::hypot(f.dir_row(2)[x].dir_x, f.dir_row(2)[x].dir_y); };
  EXPECT_LT(length(19), 0.2f);
  EXPECT_LT(length(20), 0.2f);
  // Column 0's taps reach at most x = 10, and those on the left of it clamp to column 0, so all of
  // them point right and the length stays at 1.
  EXPECT_GT(length(0), 0.99f);  // far from the border, clamped edges keep full length
  EXPECT_GT(length(39), 0.99f);
  // u is smoothed with the same weights: it crosses the border gradually.
  EXPECT_GT(f.u_row(2)[19], 0.3f);
  EXPECT_LT(f.u_row(2)[20], 0.7f);
  // u must never decrease from left to right: the step from 0 to 1 turns into a smooth ramp.
  for (int32_t x = 1; x < 40; ++x) EXPECT_GE(f.u_row(2)[x], f.u_row(2)[x - 1]);
}

TEST(SmoothDirectionField, EdgesRepeatOutwards) {
  // A 3-wide image with radius 2: column 0's taps read columns 0,0,0,1,2 and column 2's
  // read 0,1,2,2,2.
  DirectionField f(3, 1);
  f.u_row(0)[0] = 0.0f;
  f.u_row(0)[1] = 0.0f;
  f.u_row(0)[2] = 1.0f;
  const std::vector<float> w = SmoothingWeights(0.04f);  // s = 2, r = 2
  ASSERT_EQ(w.size(), 3u);
  SmoothDirectionField(f, 3, 1, 0.04f);
  // The five taps around the centre: w[2], w[1], w[0], w[1], w[2].
  const float sum = w[2] + w[1] + w[0] + w[1] + w[2];
  // Of column 0's taps, only the one that reads column 2 (weight w[2]) sees u = 1. For column 2,
  // the three taps that land on itself add up to w[0] + w[1] + w[2].
  EXPECT_FLOAT_EQ(f.u_row(0)[0], w[2] / sum);
  EXPECT_FLOAT_EQ(f.u_row(0)[2], (w[0] + w[1] + w[2]) / sum);
}

}  // namespace
}  // namespace smeartrace
