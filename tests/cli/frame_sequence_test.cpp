// Frame patterns, the frames a pattern finds on disk, and frame lists.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "cli_error.h"
#include "cli_test_support.h"
#include "files/frame_sequence.h"

namespace smeartrace::cli {
namespace {

namespace fs = std::filesystem;

TEST(FramePattern, ReplacesEveryFrameConversion) {
  EXPECT_EQ(FormatFrame("in/f.%04d.png", 7), "in/f.0007.png");
  EXPECT_EQ(FormatFrame("f%d.exr", 12345), "f12345.exr");
  EXPECT_EQ(FormatFrame("shot_%03d/f.%05d.tif", 42), "shot_042/f.00042.tif");
  EXPECT_EQ(FormatFrame("100%%_%02d.png", 3), "100%_03.png");
  EXPECT_EQ(FormatFrame("plain.png", 3), "plain.png");
  // A run of # and @ is one number of a digit per character; a lone # is four digits.
  EXPECT_EQ(FormatFrame("f.#.exr", 7), "f.0007.exr");
  EXPECT_EQ(FormatFrame("f.#.exr", 123456), "f.123456.exr");
  EXPECT_EQ(FormatFrame("f.@.exr", 7), "f.7.exr");
  EXPECT_EQ(FormatFrame("f.@@@.exr", 7), "f.007.exr");
  EXPECT_EQ(FormatFrame("ball.####.png", 7), "ball.0007.png");
  EXPECT_EQ(FormatFrame("ball.####.png", 12345), "ball.12345.png");
  EXPECT_EQ(FormatFrame("f.##.exr", 7), "f.07.exr");
  EXPECT_EQ(FormatFrame("f.######.exr", 7), "f.000007.exr");
  EXPECT_EQ(FormatFrame("f.#@.exr", 7), "f.07.exr");
  EXPECT_EQ(FormatFrame("a@_%03d_#.png", 5), "a5_005_0005.png");
  // $F with a digit count, as 3D packages name frames; bare $F has no padding.
  EXPECT_EQ(FormatFrame("f.$F4.exr", 7), "f.0007.exr");
  EXPECT_EQ(FormatFrame("f.$F.exr", 7), "f.7.exr");
  EXPECT_EQ(FormatFrame("f.$F2.exr", 123), "f.123.exr");
  EXPECT_EQ(FormatFrame("f.$F40.exr", 7), "f.00070.exr");  // one digit of count; the 0 is text
  EXPECT_EQ(FormatFrame("$$F3", 7), "$007");
  // A negative frame: its minus sign, then the digits padded to the width less the sign.
  EXPECT_EQ(FormatFrame("f.%04d.exr", -5), "f.-005.exr");
  EXPECT_EQ(FormatFrame("f.$F4.exr", -12), "f.-012.exr");
  EXPECT_EQ(FormatFrame("f.%d.exr", -5), "f.-5.exr");
}

TEST(FramePattern, TellsPatternsFromPlainNames) {
  EXPECT_TRUE(HasFramePattern("f.%04d.png"));
  EXPECT_TRUE(HasFramePattern("f.%d.png"));
  EXPECT_FALSE(HasFramePattern("f.png"));
  EXPECT_FALSE(HasFramePattern("100%%.png"));
  EXPECT_TRUE(HasFramePattern("f.#.png"));
  EXPECT_TRUE(HasFramePattern("f.@@.png"));
  EXPECT_TRUE(HasFramePattern("f.$F4.png"));
  EXPECT_TRUE(HasFramePattern("f.$F.png"));
  EXPECT_FALSE(HasFramePattern("f.$G4.png"));
  EXPECT_FALSE(HasFramePattern("f$.png"));
}

// A name that exists as written is one file, whatever it holds; only a name with a frame number
// and nothing of that name on disk is a pattern.
TEST(FramePattern, ANameThatExistsIsOneFile) {
  testing::ScratchDir dir;
  std::ofstream(dir / "take_%02d.png") << "x";
  std::ofstream(dir / "plain.png") << "x";
  fs::create_directory(dir / "shot_#");
  const struct {
    std::string name;
    bool pattern;
  } cases[] = {
      {dir / "take_%02d.png", false},
      {dir / "shot_#", false},
      {dir / "f.%04d.png", true},
      {dir / "f.#.png", true},
      {dir / "plain.png", false},
      {dir / "missing.png", false},
      // Long path data with a frame number cannot be looked up as a file name at all.
      {"M 0 0 L %d 10 " + std::string(5000, ' '), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.substr(0, 80));
    EXPECT_EQ(IsFramePattern(c.name), c.pattern);
  }
}

TEST(FramePattern, RejectsOtherConversions) {
  for (const char* pattern : {"f.%s.png", "f.%4d.png", "f.%x.png", "f.%", "f.%0", "f.%099d.png",
                              "f.#################################.png"}) {
    SCOPED_TRACE(pattern);
    EXPECT_THROW(FormatFrame(pattern, 1), CliError);
  }
}

// The frames a pattern finds on disk: every number whose formatted name is there, and no
// file that merely looks alike.
TEST(FramesOnDisk, FindsTheFramesThePatternNames) {
  const struct {
    const char* name;
    std::vector<std::string> files;
    std::string pattern;
    std::vector<int> frames;
  } cases[] = {
      {"PaddedAndBeyondThePadding",
       {"f.0003.png", "f.0004.png", "f.0010.png", "f.12345.png"},
       "f.%04d.png",
       {3, 4, 10, 12345}},
      {"WrongPaddingIsNotAFrame", {"f.0003.png", "f.3.png", "f.00003.png", "f.003.png"}, "f.%04d.png", {3}},
      {"UnpaddedTakesNoLeadingZero", {"f3.png", "f03.png", "f17.png"}, "f%d.png", {3, 17}},
      {"OtherNamesAndExtensions", {"f.0001.png", "f.0002.exr", "g.0003.png", "f.0004.png.bak", "f.x.png"},
       "f.%04d.png", {1}},
      {"HashAndAt", {"s2_0001.tif", "s2_0002.tif", "s2_01.tif"}, "s2_#.tif", {1, 2}},
      {"AtRun", {"s2_01.tif", "s2_0002.tif", "s2_1.tif"}, "s2_@@.tif", {1}},
      {"InASubfolder", {"in/f.0005.png", "f.0006.png"}, "in/f.#.png", {5}},
      {"ZeroIsAFrame", {"f.0000.png"}, "f.#.png", {0}},
      {"FourHashesAreFourDigits", {"ball.0001.png", "ball.0002.png", "ball.1.png", "ball.00000003.png"},
       "ball.####.png", {1, 2}},
      {"NegativeFrames", {"f.-002.png", "f.-001.png", "f.0000.png", "f.0001.png", "f.-1.png", "f-0001.png"},
       "f.#.png", {-2, -1, 0, 1}},
      {"DollarF", {"f.0009.png", "f.0010.png", "f.9.png"}, "f.$F4.png", {9, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    fs::create_directory(dir.path() / "in");
    for (const std::string& f : c.files) std::ofstream(dir / f) << "x";
    EXPECT_EQ(FramesOnDisk(dir / c.pattern), c.frames);
  }
}

TEST(FramesOnDisk, Errors) {
  testing::ScratchDir dir;
  std::ofstream(dir / "f.0001.png") << "x";
  const struct {
    const char* name;
    std::string pattern, message;
    int status;
  } cases[] = {
      {"NothingMatches", dir / "g.%04d.png", "no files match the frame pattern " + dir / "g.%04d.png", kExitFailure},
      // The message shows what the pattern was read as, so a wrong count of digits shows.
      {"NothingMatchesTellsTheDigits", dir / "f.###.png",
       "no files match the frame pattern " + dir / "f.###.png" + " (read as " + dir / "f.%03d.png" +
           ": frame numbers of 3 digits, such as " + dir / "f.001.png" + ")",
       kExitFailure},
      {"NothingMatchesUnpadded", dir / "f%d.png",
       "(frame numbers of any number of digits, such as " + dir / "f1.png" + ")", kExitFailure},
      {"MissingFolder", dir / "gone/f.%04d.png", "cannot list " + dir / "gone", kExitFailure},
      {"NumberInAFolderName", dir / "shot_%03d/f.png", "give the frames with --frames", kExitUsage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      FramesOnDisk(c.pattern);
      ADD_FAILURE() << "found frames";
    } catch (const CliError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_EQ(e.exit_status(), c.status);
    }
  }
}

TEST(FrameList, RangesSinglesAndLists) {
  EXPECT_EQ(ParseFrameList("7"), std::vector<int>({7}));
  EXPECT_EQ(ParseFrameList("1-4"), std::vector<int>({1, 2, 3, 4}));
  EXPECT_EQ(ParseFrameList("0-1,5,9-10"), std::vector<int>({0, 1, 5, 9, 10}));
  EXPECT_EQ(ParseFrameList("3-3"), std::vector<int>({3}));
}

TEST(FrameList, StepsNegativeFramesAndSpaces) {
  const struct {
    const char* text;
    std::vector<int> frames;
  } cases[] = {
      // A step counts from the first frame; the last is taken only when the step lands on it.
      {"1001-1013x4", {1001, 1005, 1009, 1013}},
      {"1001-1012x4", {1001, 1005, 1009}},
      {"1-3x1", {1, 2, 3}},
      {"5-5x10", {5}},
      {"1-10x100", {1}},
      {"-3", {-3}},
      {"-3-1", {-3, -2, -1, 0, 1}},
      {"-10--8", {-10, -9, -8}},
      {"-6--2x2", {-6, -4, -2}},
      {"1-3, 7, 9-10", {1, 2, 3, 7, 9, 10}},
      {"1,  2", {1, 2}},
      {" 4 ", {4}},
      {"1-9x4, 20-30x5", {1, 5, 9, 20, 25, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseFrameList(c.text), c.frames);
  }
}

TEST(FrameList, RejectsMalformedLists) {
  for (const char* text : {"", " ", "a", "1-", "4-2", "1,,2", "1,", "1, ", "1-2-3", "1 - 3", "0-2147483647",
                           "1-10x0", "1-10x-2", "1-10x", "1x2", "1-10x2x2", "--3", "1-2147483647x1",
                           "-2147483648-2147483647x2"}) {
    SCOPED_TRACE(text);
    try {
      ParseFrameList(text);
      ADD_FAILURE() << "accepted";
    } catch (const CliError& e) {
      EXPECT_EQ(e.exit_status(), kExitUsage);
    }
  }
}

}  // namespace
}  // namespace smeartrace::cli
