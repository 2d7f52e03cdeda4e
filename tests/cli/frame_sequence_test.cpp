// Frame patterns and frame lists.
#include <gtest/gtest.h>

#include "cli_error.h"
#include "frame_sequence.h"

namespace smeartrace::cli {
namespace {

TEST(FramePattern, ReplacesEveryFrameConversion) {
  EXPECT_EQ(FormatFrame("in/f.%04d.png", 7), "in/f.0007.png");
  EXPECT_EQ(FormatFrame("f%d.exr", 12345), "f12345.exr");
  EXPECT_EQ(FormatFrame("shot_%03d/f.%05d.tif", 42), "shot_042/f.00042.tif");
  EXPECT_EQ(FormatFrame("100%%_%02d.png", 3), "100%_03.png");
  EXPECT_EQ(FormatFrame("plain.png", 3), "plain.png");
}

TEST(FramePattern, TellsPatternsFromPlainNames) {
  EXPECT_TRUE(HasFramePattern("f.%04d.png"));
  EXPECT_TRUE(HasFramePattern("f.%d.png"));
  EXPECT_FALSE(HasFramePattern("f.png"));
  EXPECT_FALSE(HasFramePattern("100%%.png"));
}

TEST(FramePattern, RejectsOtherConversions) {
  for (const char* pattern : {"f.%s.png", "f.%4d.png", "f.%x.png", "f.%", "f.%0", "f.%099d.png"}) {
    SCOPED_TRACE(pattern);
    EXPECT_THROW(FormatFrame(pattern, 1), CliError);
  }
}

TEST(FrameList, RangesSinglesAndLists) {
  EXPECT_EQ(ParseFrameList("7"), std::vector<int>({7}));
  EXPECT_EQ(ParseFrameList("1-4"), std::vector<int>({1, 2, 3, 4}));
  EXPECT_EQ(ParseFrameList("0-1,5,9-10"), std::vector<int>({0, 1, 5, 9, 10}));
  EXPECT_EQ(ParseFrameList("3-3"), std::vector<int>({3}));
}

TEST(FrameList, RejectsMalformedLists) {
  for (const char* text : {"", "a", "1-", "-3", "4-2", "1,,2", "1,", "1-2-3", "1 - 3", "0-2147483647"}) {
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
