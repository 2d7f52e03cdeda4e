// The exit statuses as the README's table gives them: 0 for success (warnings included), 1 when
// the work fails (files, paths, the module, the render), 2 when the command line is wrong, 3 when
// frames failed and were skipped (the interrupt statuses are checked in cli_farm_test.cpp).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace smeartrace::cli {
namespace {

using namespace testing;

struct StatusCase {
  const char* name;
  std::vector<std::string> args;
  int status;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> Render(std::vector<std::string> extra, const std::string& input = "in.png",
                                const std::string& output = "out.png", const std::string& path = "M 0 0 L 7 7") {
  std::vector<std::string> args = {"render", input, "-o", output, "--path", path};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

const StatusCase kCases[] = {
    // 0: done, warnings or not
    {"Render", Render({}), 0},
    {"RenderWithAWarning", Render({}, "in.png", "out.png", "M 50 50 L 60 60"), 0},
    {"Demo", {"demo", "-o", "demo", "-q"}, 0},
    {"Info", {"info"}, 0},
    {"Help", {"--help"}, 0},
    {"CommandHelp", {"render", "--help"}, 0},
    {"Version", {"--version"}, 0},
    // 1: the work failed
    {"UnreadableInput", Render({}, "missing.png"), 1},
    {"UnsupportedInputFormat", Render({}, "photo.bmp"), 1},
    {"UnsupportedOutputFormat", Render({}, "in.png", "out.bmp"), 1},
    {"BadPathData", Render({}, "in.png", "out.png", "M 0 0 L"), 1},
    {"UnreadablePathFile", Render({}, "in.png", "out.png", "gone.svg"), 1},
    {"OverALimit", Render({"--max-pixels", "10"}), 1},
    {"FailedWrite", Render({}, "in.png", "in.png/out.png"), 1},
    {"NoModule", Render({"--module", "/nonexistent/smeartrace.so"}), 1},
    // 2: the command line is wrong
    {"NoCommand", {}, 2},
    {"UnknownCommand", {"paint"}, 2},
    {"UnknownOption", Render({"--blurr", "3"}), 2},
    {"MissingArgument", {"render", "in.png", "--path", "M 0 0 L 1 1"}, 2},
    {"NotANumber", Render({"--taper", "lots"}), 2},
    {"OutOfRange", Render({"--samples", "65"}), 2},
    {"BadFrameList", Render({"--frames", "3-1"}, "in%d.png", "out%d.png"), 2},
    {"PathIdWithoutSvg", Render({"--path-id", "m"}), 2},
    {"BadOnError", Render({"--on-error", "retry"}), 2},
    // 3: frames failed, the others written (--on-error skip)
    {"FramesFailedAndSkipped", Render({"--frames", "1-2", "--on-error", "skip"}, "in%d.png", "out%d.png"), 3},
};

class ExitStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatus, AsTheReadmeSays) {
  const StatusCase& c = GetParam();
  ScratchDir dir;
  WritePixels(dir / "in.png", RandomPixels(PixelDepth::kArgb8, 8, 8, 1));
  WritePixels(dir / "photo.bmp", RandomPixels(PixelDepth::kArgb8, 8, 8, 1, 3));
  const CliRun run = RunCli(c.args, dir.path());
  EXPECT_EQ(run.exit_status, c.status) << run.err;
  if (c.status != 0) {
    EXPECT_EQ(run.err.rfind("smeartrace: error: ", 0), 0u) << run.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitStatus, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace smeartrace::cli
