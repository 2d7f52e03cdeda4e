// What the renderer tells its user: a summary line per written file at a terminal, warnings for
// a path that will not do what was meant, units in --help, and file names in any case.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace smeartrace::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The scratch directory holds in.png (16 x 12, 8-bit RGBA), f1.png to f4.png (16 x 12, 16-bit)
// and mask.svg with two paths, "m" first.
void Populate(const ScratchDir& dir) {
  WritePixels(dir / "in.png", RandomPixels(PixelDepth::kArgb8, 16, 12, 5));
  for (int f = 1; f <= 4; ++f) {
    WritePixels(dir / ("f" + std::to_string(f) + ".png"), RandomPixels(PixelDepth::kArgb16, 16, 12, 5 + f));
  }
  std::ofstream(dir / "mask.svg") << "<svg xmlns='http://www.w3.org/2000/svg'><path id='m' d='M 1 10 C 5 0 10 12 14 2'/>"
                                     "<path id='other' d='M 0 0 L 5 5'/></svg>";
}

struct TerminalCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> lines;  // each must appear once in the terminal's output
  size_t summaries;                // lines naming a written file's size and time
};
void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

const TerminalCase kTerminalCases[] = {
    {"OneImageFromAnSvgPath",
     {"render", "in.png", "-o", "out.png", "--path", "mask.svg", "--blur-amount", "2"},
     {"out.png: 16 x 12 RGBA 8-bit PNG, ", " s; path: mask.svg, id \"m\" (the first of 2 paths)"},
     1},
    {"PathChosenById",
     {"render", "in.png", "-o", "out.tif", "--path", "mask.svg", "--path-id", "other"},
     {"out.tif: 16 x 12 RGBA 8-bit TIFF, ", " s; path: mask.svg, id \"other\"\r\n"},
     1},
    {"PathDataAndAFieldPreview",
     {"render", "in.png", "-o", "out.exr", "--path", "M 0 0 L 15 11", "--field-preview", "field.png"},
     {"out.exr: 16 x 12 RGBA ", " EXR, ", "; path: path data\r\n", "field.png: 16 x 12 RGBA 8-bit PNG, ",
      "; direction field of path: path data\r\n"},
     2},
    // Frames are read (and standard error briefly silenced for libpng) while others are written:
    // no line may be lost.
    {"EveryFrameOfASequence",
     {"render", "f%d.png", "--frames", "1-4", "-o", "g%d.png", "--path", "M 0 0 L 15 11", "--jobs", "2"},
     {"g1.png: 16 x 12 RGBA 16-bit PNG, ", "g2.png: 16 x 12 RGBA 16-bit PNG, ", "g3.png: 16 x 12 RGBA 16-bit PNG, ",
      "g4.png: 16 x 12 RGBA 16-bit PNG, "},
     4},
    {"QuietSaysNothing", {"render", "in.png", "-o", "out.png", "--path", "mask.svg", "--quiet"}, {}, 0},
};

class AtATerminal : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(AtATerminal, OneSummaryLinePerWrittenFile) {
  const TerminalCase& c = GetParam();
  ScratchDir dir;
  Populate(dir);
  const CliRun run = RunCliInTerminal(c.args, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.out;
  for (const std::string& line : c.lines) EXPECT_EQ(Count(run.out, line), 1u) << line << "\n" << run.out;
  EXPECT_EQ(Count(run.out, " s; "), c.summaries) << run.out;
  if (c.summaries == 0) {
    EXPECT_EQ(run.out, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AtATerminal, ::testing::ValuesIn(kTerminalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Off a terminal (a script, a pipe, a farm's log) no bar: the file's line and a closing line,
// plain text; --quiet leaves nothing but warnings and errors.
TEST(NotAtATerminal, PlainLinesAndNoBar) {
  ScratchDir dir;
  Populate(dir);
  const CliRun run = RunCli({"render", "in.png", "-o", "out.png", "--path", "mask.svg"}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.find_first_of("\r\033"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.rfind("out.png: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("\nsmeartrace: 1 frame written in "), std::string::npos) << run.err;
  const CliRun quiet = RunCli({"render", "in.png", "-o", "out.png", "--path", "mask.svg", "-q"}, dir.path());
  ASSERT_EQ(quiet.exit_status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

struct WarningCase {
  const char* name;
  std::vector<std::string> args;
  std::string err;  // all of standard error
  bool unchanged;   // the output holds the input's pixels
};
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

const WarningCase kWarningCases[] = {
    {"ZeroLength",
     {"render", "in.png", "-o", "out.png", "--path", "M 5 5 L 5 5"},
     "smeartrace: warning: the path has zero length, so the render leaves the image unchanged\n",
     true},
    {"ZeroLengthEvenWithQuiet",
     {"render", "in.png", "-o", "out.png", "--path", "M 5 5 C 5 5 5 5 5 5", "-q"},
     "smeartrace: warning: the path has zero length, so the render leaves the image unchanged\n",
     true},
    {"Outside",
     {"render", "in.png", "-o", "out.png", "--path", "M 20 -4 L 40 30"},
     "smeartrace: warning: the path lies wholly outside the 16 x 12 image (its coordinates are the image's "
     "pixels, rows from the top); every pixel is still smeared along its nearest point\n",
     false},
    {"OnceForASequence",
     {"render", "f%d.png", "--frames", "1-2", "-o", "g%d.png", "--path", "M 5 5 L 5 5"},
     "smeartrace: warning: the path has zero length, so the render leaves the image unchanged (2 of 2 frames, "
     "from frame 1)\n",
     true},
    // Each frame's own path is checked: only frame 1's has zero length.
    {"OnlyTheFrameWhosePathHasNoLength",
     {"render", "f%d.png", "--frames", "1-2", "-o", "g%d.png", "--path", "M 5 1 L 5 %d"},
     "smeartrace: warning: the path has zero length, so the render leaves the image unchanged (frame 1)\n",
     true},
};

class PathWarningsAtRender : public ::testing::TestWithParam<WarningCase> {};

TEST_P(PathWarningsAtRender, WarnRenderAndSucceed) {
  const WarningCase& c = GetParam();
  ScratchDir dir;
  Populate(dir);
  std::vector<std::string> args = c.args;
  args.push_back("-q");  // warnings only, without the log's line per file
  const CliRun run = RunCli(args, dir.path());
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, c.err);
  const bool sequence = c.args[1] == "f%d.png";
  const std::string in = sequence ? "f1.png" : "in.png", out = sequence ? "g1.png" : "out.png";
  const PixelDepth depth = sequence ? PixelDepth::kArgb16 : PixelDepth::kArgb8;
  EXPECT_EQ(ReadPixels(dir / out, depth).bytes == ReadPixels(dir / in, depth).bytes, c.unchanged);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathWarningsAtRender, ::testing::ValuesIn(kWarningCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Extensions name the format in any case: images in and out, the field preview and path files.
TEST(FileNames, ExtensionsInAnyCase) {
  ScratchDir dir;
  Populate(dir);
  fs::copy_file(dir / "in.png", dir / "IN.PNG");
  fs::copy_file(dir / "mask.svg", dir / "MASK.Svg");
  const CliRun upper = RunCli({"render", "IN.PNG", "-o", "OUT.TIF", "--path", "MASK.Svg", "--field-preview", "F.Png",
                               "--blur-amount", "3"},
                              dir.path());
  ASSERT_EQ(upper.exit_status, 0) << upper.err;
  const CliRun lower =
      RunCli({"render", "in.png", "-o", "out.tif", "--path", "mask.svg", "--blur-amount", "3"}, dir.path());
  ASSERT_EQ(lower.exit_status, 0) << lower.err;
  EXPECT_EQ(ReadPixels(dir / "OUT.TIF", PixelDepth::kArgb8).bytes, ReadPixels(dir / "out.tif", PixelDepth::kArgb8).bytes);
  EXPECT_EQ(ReadPixels(dir / "F.Png", PixelDepth::kArgb8).width, 16);
}

TEST(CliHelp, GivesEveryControlsUnit) {
  ScratchDir dir;
  const CliRun run = RunCli({"render", "--help"}, dir.path());
  ASSERT_EQ(run.exit_status, 0);
  for (const char* text :
       {"Blur Amount: 0 to 500, default 100.0 (units of 5 pixels at full resolution: 8 smears up to 40 pixels)",
        "Start Blur: 0 to 100, default 100.0 (percent of the full smear)",
        "End Blur: 0 to 100, default 100.0 (percent of the full smear)",
        "Start Fall Off: 0 to 100, default 0.0 (percent of the way along the path)",
        "End Fall Off: 0 to 100, default 100.0 (percent of the way along the path)",
        "Smoothness: 0 to 1, default 0.50 (0 keeps the path's own directions, 1 smooths them most)",
        "Taper: 0 to 100, default 10.0 (tenths of the sample weights' exponent", "Samples: 4 to 64, default 16 (samples per pixel"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  }
}

}  // namespace
}  // namespace smeartrace::cli
