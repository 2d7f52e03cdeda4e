// The path of each frame: one path for all, or one per frame from a pattern, and which path a
// time between, before or after the frames read gets.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "cli_error.h"
#include "cli_test_support.h"
#include "paths/path_track.h"
#include "svg_path_data.h"

namespace smeartrace::cli {
namespace {

// Vertices are compared exactly, and only x, y and tan_out_x, against those that ParseSvgPathData
// makes from data.
void ExpectPath(std::span<const PF_PathVertex> got, const std::string& data) {
  const std::vector<PF_PathVertex> want = path_data::ParseSvgPathData(data);
  ASSERT_EQ(got.size(), want.size()) << data;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].x, want[i].x) << data << ", vertex " << i;
    EXPECT_EQ(got[i].y, want[i].y) << data << ", vertex " << i;
    EXPECT_EQ(got[i].tan_out_x, want[i].tan_out_x) << data << ", vertex " << i;
  }
}

// Files exist only for frames 3, 4 and 6, and the frames are passed unsorted. Frame 5 holds frame
// 4's path, frame 1 gets the first file's path, and frame 99 gets the last's. "@@" becomes the
// frame number in two digits, so 2 gives "02". "shot#2.svg" exists as named and is read as one
// path. With no frames, frame 7 gets the same single path.
TEST(PathTrack, OnePathOrOnePerFrame) {
  testing::ScratchDir dir;
  for (int f : {3, 4, 6}) {
    std::ofstream(dir / ("m." + std::to_string(f) + ".txt")) << "M 0 0 L " << f << " 9";
  }
  std::ofstream(dir / "still.txt") << "M 1 1 C 2 2 3 3 4 4\n";
  std::ofstream(dir / "shot#2.svg") << "<svg xmlns='http://www.w3.org/2000/svg'><path d='M 5 5 L 6 6'/></svg>";
  const struct {
    const char* name;
    std::string argument;
    std::vector<int> frames;
    bool animated;
    // Each pair is a frame and the path data expected there.
    std::vector<std::pair<int, std::string>> at;  // frame, the path expected there
  } cases[] = {
      {"PathDataForASingleImage", "M 0 0 L 5 5", {}, false, {{0, "M 0 0 L 5 5"}, {7, "M 0 0 L 5 5"}}},
      {"PathDataForASequence", "M 0 0 L 5 5", {1, 2}, false, {{1, "M 0 0 L 5 5"}, {2, "M 0 0 L 5 5"}}},
      {"AFileOfPathData", dir / "still.txt", {}, false, {{0, "M 1 1 C 2 2 3 3 4 4"}}},
      {"AnExistingNameWithAHashIsNoPattern", dir / "shot#2.svg", {1, 2}, false, {{2, "M 5 5 L 6 6"}}},
      {"FilesPerFrameHeldBetweenAndOutside", dir / "m.%d.txt", {6, 3, 4}, true,
       {{3, "M 0 0 L 3 9"}, {4, "M 0 0 L 4 9"}, {5, "M 0 0 L 4 9"}, {6, "M 0 0 L 6 9"}, {1, "M 0 0 L 3 9"},
        {99, "M 0 0 L 6 9"}}},
      {"PathDataWithTheFrameNumber", "M %d 0 L 9 @@", {2, 11}, true, {{2, "M 2 0 L 9 02"}, {11, "M 11 0 L 9 11"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PathTrack track = PathTrack::Load(c.argument, std::nullopt, c.frames);
    // animated() is expected true only for the two cases whose argument holds a frame pattern.
    EXPECT_EQ(track.animated(), c.animated);
    for (const auto& [frame, data] : c.at) {
      SCOPED_TRACE(frame);
      ExpectPath(track.At(frame), data);
    }
  }
}

// Errors from a pattern are prefixed "frame N: ". m.1.json exists but m.2.json does not, and
// m.3.txt holds a single vertex. A file read without a pattern is prefixed by its own name only.
// "--path-id" is refused when the pattern names .txt files.
TEST(PathTrack, Errors) {
  testing::ScratchDir dir;
  std::ofstream(dir / "m.1.json") << R"({"vertices": [{"x": 0, "y": 0, "tan_in_x": 0, "tan_in_y": 0,
      "tan_out_x": 0, "tan_out_y": 0}, {"x": 5, "y": 5, "tan_in_x": 5, "tan_in_y": 5, "tan_out_x": 5, "tan_out_y": 5}]})";
  std::ofstream(dir / "bad.txt") << "M 0 0 L 5 5 Q 1";
  std::ofstream(dir / "m.2.txt") << "M 0 0 L 5 5";
  std::ofstream(dir / "m.3.txt") << "M 0 0";
  const struct {
    const char* name;
    std::string argument;
    std::optional<std::string> id;
    std::vector<int> frames;
    std::string message;
  } cases[] = {
      {"MissingFrame", dir / "m.%d.json", std::nullopt, {1, 2}, "frame 2: cannot read path file " + dir / "m.2.json"},
      {"BadDataInAFile", dir / "bad.txt", std::nullopt, {}, dir / "bad.txt: "},
      {"NoSegmentAtAFrame", dir / "m.%d.txt", std::nullopt, {2, 3}, "frame 3: " + dir / "m.3.txt: the path has no segment"},
      {"BadDataWithTheFrameNumber", "M %d 0 L", std::nullopt, {4}, "frame 4: "},
      {"PathIdWithoutSvg", dir / "m.%d.txt", "x", {2}, "--path-id needs --path to name an .svg file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      PathTrack::Load(c.argument, c.id, c.frames);
      // ADD_FAILURE marks a case that loads without throwing. Only CliError is caught, so any
      // other exception type fails the test too.
      ADD_FAILURE() << "loaded";
    } catch (const CliError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace smeartrace::cli
