// SVG path data to mask vertices: every command family, relative forms, the degenerate arcs,
// closing, and the errors with their positions.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "svg_path_data.h"

namespace smeartrace::path_data {
namespace {

using Vertices = std::vector<PF_PathVertex>;

void ExpectVerticesNear(const Vertices& actual, const Vertices& expected, double tolerance = 1e-9) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE("vertex " + std::to_string(i));
    EXPECT_NEAR(actual[i].x, expected[i].x, tolerance);
    EXPECT_NEAR(actual[i].y, expected[i].y, tolerance);
    EXPECT_NEAR(actual[i].tan_in_x, expected[i].tan_in_x, tolerance);
    EXPECT_NEAR(actual[i].tan_in_y, expected[i].tan_in_y, tolerance);
    EXPECT_NEAR(actual[i].tan_out_x, expected[i].tan_out_x, tolerance);
    EXPECT_NEAR(actual[i].tan_out_y, expected[i].tan_out_y, tolerance);
  }
}

// A point of the cubic segment from vertex a to vertex b.
void CubicPoint(const PF_PathVertex& a, const PF_PathVertex& b, double t, double& x, double& y) {
  const double m = 1 - t;
  x = m * m * m * a.x + 3 * m * m * t * a.tan_out_x + 3 * m * t * t * b.tan_in_x + t * t * t * b.x;
  y = m * m * m * a.y + 3 * m * m * t * a.tan_out_y + 3 * m * t * t * b.tan_in_y + t * t * t * b.y;
}

TEST(SvgPathData, CubicHandlesBecomeTheNeighbouringVerticesTangents) {
  // Segment i runs from vertex i-1 (its point and out handle) to vertex i (in handle, point).
  ExpectVerticesNear(ParseSvgPathData("M 10 10 C 40 0 80 60 120 40 C 130 30 140 20 150 10"),
                     {{10, 10, 10, 10, 40, 0}, {120, 40, 80, 60, 130, 30}, {150, 10, 140, 20, 150, 10}});
}

TEST(SvgPathData, LinesHaveHandlesOnTheirVertices) {
  ExpectVerticesNear(ParseSvgPathData("M 0 0 L 10 0 H 20 V 5"),
                     {{0, 0, 0, 0, 0, 0}, {10, 0, 10, 0, 10, 0}, {20, 0, 20, 0, 20, 0}, {20, 5, 20, 5, 20, 5}});
}

TEST(SvgPathData, ImplicitLinesAfterMoveAndCommasAndCompactNumbers) {
  ExpectVerticesNear(ParseSvgPathData("M0,0 10,0L10-5.5e1"), ParseSvgPathData("M 0 0 L 10 0 L 10 -55"));
}

TEST(SvgPathData, RelativeCommandsMatchTheirAbsoluteForms) {
  const struct {
    const char* relative;
    const char* absolute;
  } cases[] = {
      {"m 10 10 l 5 0 l 0 5", "M 10 10 L 15 10 L 15 15"},
      {"M 10 10 h 5 v -3", "M 10 10 L 15 10 L 15 7"},
      {"M 10 10 c 1 2 3 4 5 6", "M 10 10 C 11 12 13 14 15 16"},
      {"M 10 10 c 1 2 3 4 5 6 s 7 8 9 10", "M 10 10 C 11 12 13 14 15 16 S 22 24 24 26"},
      {"M 10 10 q 5 0 10 10 t 10 0", "M 10 10 Q 15 10 20 20 T 30 20"},
      {"M 10 10 a 5 5 0 0 1 10 0", "M 10 10 A 5 5 0 0 1 20 10"},
      {"M 10 10 l 5 0 z l 0 5", "M 10 10 L 15 10 Z L 10 15"},  // after a close, relative to the start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    ExpectVerticesNear(ParseSvgPathData(c.relative), ParseSvgPathData(c.absolute));
  }
}

TEST(SvgPathData, SmoothCubicReflectsThePreviousHandle) {
  // S's first handle mirrors C's second handle (13, 14) about the point (15, 16): (17, 18).
  const Vertices v = ParseSvgPathData("M 10 10 C 11 12 13 14 15 16 S 22 24 24 26");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_DOUBLE_EQ(v[1].tan_out_x, 17);
  EXPECT_DOUBLE_EQ(v[1].tan_out_y, 18);
}

TEST(SvgPathData, QuadraticBecomesTheEquivalentCubic) {
  // Control point Q: the cubic's handles lie two thirds of the way from each end towards Q.
  const Vertices v = ParseSvgPathData("M 0 0 Q 30 60 90 0");
  ExpectVerticesNear(v, {{0, 0, 0, 0, 20, 40}, {90, 0, 50, 40, 90, 0}});
}

TEST(SvgPathData, ArcsBecomeCubicsOnTheEllipse) {
  // A half circle of radius 10 around (10, 0); sweep flag 0 takes it through (10, 10).
  const Vertices v = ParseSvgPathData("M 0 0 A 10 10 0 0 0 20 0");
  ASSERT_GE(v.size(), 3u);
  EXPECT_NEAR(v.back().x, 20, 1e-9);
  EXPECT_NEAR(v.back().y, 0, 1e-9);
  for (size_t i = 1; i < v.size(); ++i) {
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
      double x, y;
      CubicPoint(v[i - 1], v[i], t, x, y);
      EXPECT_NEAR(std::hypot(x - 10, y), 10, 0.01) << "segment " << i << " t " << t;
      EXPECT_GE(y, -1e-9) << "the sweep flag picks the lower half";
    }
  }
}

TEST(SvgPathData, ArcRadiiTooSmallAreScaledUp) {
  // Radius 1 cannot reach a point 20 away: the radii grow until it does (a half circle).
  const Vertices v = ParseSvgPathData("M 0 0 A 1 1 0 0 1 20 0");
  ASSERT_GE(v.size(), 3u);
  EXPECT_NEAR(v.back().x, 20, 1e-9);
  double x, y;
  CubicPoint(v[v.size() / 2 - 1], v[v.size() / 2], 1.0, x, y);
  EXPECT_NEAR(std::hypot(x - 10, y), 10, 0.01);
}

TEST(SvgPathData, DegenerateArcs) {
  // A zero radius makes the arc a straight line; an arc to its own start point is left out.
  ExpectVerticesNear(ParseSvgPathData("M 0 0 A 0 5 0 0 1 10 0"), ParseSvgPathData("M 0 0 L 10 0"));
  ExpectVerticesNear(ParseSvgPathData("M 0 0 L 10 0 A 5 5 0 0 1 10 0"), ParseSvgPathData("M 0 0 L 10 0"));
  ExpectVerticesNear(ParseSvgPathData("M 0 0 L 10 0 a 5 5 0 1 1 0 0"), ParseSvgPathData("M 0 0 L 10 0"));
  // Radii too far apart to compute the ellipse: drawn as the chord rather than split forever.
  ExpectVerticesNear(ParseSvgPathData("M 0 0 A 1e300 1e-300 45 1 0 30 20"), ParseSvgPathData("M 0 0 L 30 20"));
}

TEST(SvgPathData, CloseAddsTheClosingSegmentOnlyWhenNeeded) {
  ExpectVerticesNear(ParseSvgPathData("M 0 0 L 10 0 L 10 10 Z"), ParseSvgPathData("M 0 0 L 10 0 L 10 10 L 0 0"));
  // Already back at the start: closing adds nothing.
  EXPECT_EQ(ParseSvgPathData("M 0 0 L 10 0 C 10 10 0 10 0 0 Z").size(), 3u);
}

// A move after the last segment with nothing after it draws nothing: the path is the one before.
TEST(SvgPathData, TrailingLoneMovesAreLetBe) {
  const struct {
    const char* name;
    const char* data;
  } cases[] = {
      {"OneMove", "M 0 0 L 10 0 M 300 300"},
      {"RelativeMove", "M 0 0 L 10 0 m 5 5"},
      {"SeveralMoves", "M 0 0 L 10 0 M 300 300 M 1 1"},
      {"MoveThenClose", "M 0 0 L 10 0 M 300 300 Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectVerticesNear(ParseSvgPathData(c.data), {{0, 0, 0, 0, 0, 0}, {10, 0, 10, 0, 10, 0}});
  }
}

TEST(SvgPathData, MoveBeforeAnySegmentOnlyMovesTheStart) {
  ExpectVerticesNear(ParseSvgPathData("M 5 5 M 0 0 L 10 0"), ParseSvgPathData("M 0 0 L 10 0"));
}

TEST(SvgPathData, NothingOrOnlyAMoveGivesNoSegment) {
  EXPECT_TRUE(ParseSvgPathData("").empty());
  EXPECT_TRUE(ParseSvgPathData("   ").empty());
  EXPECT_EQ(ParseSvgPathData("M 3 4").size(), 1u);
}

TEST(SvgPathData, ErrorsNameTheColumnWhereParsingStopped) {
  const struct {
    const char* data;
    const char* message;
  } cases[] = {
      {"L 10 10", "bad path data at column 1: \"L 10 10\""},  // must start with a move
      {"M 0 0 L 1", "bad path data at column 7: \"L 1\""},    // a line needs two numbers
      {"M 0 0 L 1 1 foo", "bad path data at column 13: \"foo\""},
      {"M 0 0 C 1 2 3 4 5", "bad path data at column 7"},
      {"M 0 0 A 5 5 0 2 1 10 0", "bad path data at column 15: \"2 1 10 0\""},  // flags are 0 or 1
      {"M 0 0 A -5 5 0 0 1 10 0", "bad path data at column 9: \"-5 5 0 0 1 10 0\""},  // radii are not negative
      {"M 0 0 a 5 5 0 0 1 10 0 5 5 0 01 -3 4 -5 4 0 0 1 1 1", "column 38: \"-5 4 0 0 1 1 1\""},  // the third arc's rx
      {"M 0 0 L 1 1 L 2 2 L 3 3 X 4 4 and more text", "column 25: \"X 4 4 and more t...\""},
      {"M 0 0 L 10 0 M 20 20 L 30 30", "more than one subpath (a second move at column 14)"},
      // The arc starts where the second move left the pen, far beyond what the arc splitter can
      // handle: it must be checked from there, or parsing never ends.
      {"M 0 0 L 10 0 M 1e300 0 A 5 5 0 1 0 5 5", "more than one subpath (a second move at column 14)"},
      {"M 0 0 L 1e999 0", "bad path data at column 9: \"1e999 0\""},  // beyond double range
      // A bad number is named where it stands, in the first command too.
      {"M 1e999 0 L 5 5", "bad path data at column 3: \"1e999 0 L 5 5\""},
      {"M 0 O L 5 5", "bad path data at column 5: \"O L 5 5\""},
      {"M 0 0 L 5 5 C 1 2 3 .e4 5 6", "bad path data at column 21: \".e4 5 6\""},
      {"M 0 0 L 5 5 L 7 #", "bad path data at column 17: \"#\""},
      {"M 0 0 L 10 0 M 5 5 M 6 6 L 30 30", "more than one subpath (a second move at column 14)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    try {
      ParseSvgPathData(c.data);
      ADD_FAILURE() << "no error";
    } catch (const PathDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace smeartrace::path_data
