// What a render farm needs of the renderer, run as a farm runs it (standard error a log file):
// a line per written frame and a closing line, the same as JSON lines; failed frames skipped and
// named with their own exit status; the --frames forms of farm chunks; a still animated by
// --frames; and an interrupt that leaves finished frames and no partial file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_test_support.h"
#include "files/frame_sequence.h"
#include "terminal/frame_log.h"

extern char** environ;

namespace smeartrace::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

constexpr const char* kPath = "M 1 1 L 14 10";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A sequence of small frames f.0001.png .. f.000N.png.
void WriteSequence(const ScratchDir& dir, int count) {
  for (int f = 1; f <= count; ++f) {
    WritePixels(dir / FormatFrame("f.%04d.png", f), RandomPixels(PixelDepth::kArgb8, 16, 12, f));
  }
}

TEST(FrameListText, WritesRunsAsRangesThatTheParserReadsBack) {
  const struct {
    std::vector<int> frames;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{7}, "7"},
      {{1, 2, 3, 5}, "1-3,5"},
      {{5, 1, 2}, "5,1-2"},
      {{-3, -2, -1, 0, 1}, "-3-1"},
      {{-10, -9}, "-10--9"},
      {{1001, 1005, 1009}, "1001,1005,1009"},
      {{2147483646, 2147483647}, "2147483646-2147483647"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FrameListText(c.frames), c.text);
    if (!c.frames.empty()) {
      EXPECT_EQ(ParseFrameList(c.text), c.frames);
    }
  }
}

// Standard error is a file here, as on a farm: a line per frame with its number, file, size,
// time and path, then one closing line; no progress bar.
TEST(MachineLog, TextLinePerFrameAndAClosingLine) {
  ScratchDir dir;
  WriteSequence(dir, 3);
  const CliRun run = RunCli({"render", "f.%04d.png", "-o", "out/o.%04d.png", "--path", kPath, "-j", "2"}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_FALSE(Contains(run.err, "\r")) << "no progress bar in a log";
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_EQ(lines.size(), 4u) << run.err;
  std::vector<std::string> sorted(lines.begin(), lines.begin() + 3);  // frames finish in any order
  std::sort(sorted.begin(), sorted.end());
  for (int f = 1; f <= 3; ++f) {
    const std::string& line = sorted[f - 1];
    const std::string file = FormatFrame("out/o.%04d.png", f);
    EXPECT_EQ(line.rfind("frame " + std::to_string(f) + ": " + file + ": 16 x 12 RGBA 8-bit PNG, ", 0), 0u) << line;
    EXPECT_TRUE(Contains(line, " bytes, ")) << line;
    EXPECT_TRUE(Contains(line, " s; path: ")) << line;
  }
  EXPECT_TRUE(lines[3].starts_with("smeartrace: 3 frames written in ")) << lines[3];
  // --quiet keeps the log silent.
  const CliRun quiet = RunCli({"render", "f.%04d.png", "-o", "q/o.%04d.png", "--path", kPath, "-q"}, dir.path());
  EXPECT_EQ(quiet.exit_status, 0);
  EXPECT_EQ(quiet.err, "");
}

TEST(MachineLog, JsonLinesCarryTheSameFacts) {
  ScratchDir dir;
  WriteSequence(dir, 2);
  const CliRun run = RunCli({"render", "f.%04d.png", "-o", "o.#.png", "--path", kPath, "--log-format", "json",
                             "--field-preview", "field.#.png"},
                            dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  std::map<std::string, std::vector<nlohmann::json>> events;
  for (const std::string& line : Lines(run.err)) {
    const nlohmann::json json = nlohmann::json::parse(line);  // every line is JSON
    events[json.at("event")].push_back(json);
  }
  ASSERT_EQ(events["frame"].size(), 2u) << run.err;
  ASSERT_EQ(events["field_preview"].size(), 2u) << run.err;
  for (const nlohmann::json& frame : events["frame"]) {
    const int number = frame.at("frame");
    const std::string output = frame.at("output");
    EXPECT_EQ(output, FormatFrame("o.%04d.png", number));
    EXPECT_EQ(frame.at("bytes").get<uintmax_t>(), fs::file_size(dir.path() / output));
    EXPECT_EQ(frame.at("contents"), "16 x 12 RGBA 8-bit PNG");
    EXPECT_GE(frame.at("seconds").get<double>(), 0.0);
    EXPECT_TRUE(frame.at("path").is_string());
  }
  ASSERT_EQ(events["summary"].size(), 1u);
  const nlohmann::json& summary = events["summary"][0];
  EXPECT_EQ(summary.at("frames"), 2);
  EXPECT_EQ(summary.at("written"), 2);
  EXPECT_EQ(summary.at("failed"), "");
  EXPECT_EQ(summary.at("exit_status"), 0);
}

// --verbose: the module's debug lines, each with its frame, and, since the bar is off, the log's
// line per frame with its frame number, even at a terminal. Two jobs: a frame's lines are said
// while the other job reads its PNG (which points descriptor 2 at /dev/null for a moment), and
// none may be lost to that.
TEST(MachineLog, VerboseNamesEachFrame) {
  constexpr int kFrames = 8;
  ScratchDir dir;
  WriteSequence(dir, kFrames);
  const CliRun run = RunCliInTerminal(
      {"render", "f.%04d.png", "-o", "o.%04d.png", "--path", kPath, "--verbose", "--jobs", "2"}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.out;
  for (int f = 1; f <= kFrames; ++f) {
    const std::string frame = "frame " + std::to_string(f) + ": ";
    EXPECT_TRUE(Contains(run.out, frame + "Smeartrace: Using 8-bit format")) << run.out;
    EXPECT_TRUE(Contains(run.out, frame + FormatFrame("o.%04d.png", f) + ": ")) << run.out;
  }
}

// A corrupt frame and a missing one: stop ends the run at the first (exit 1, as before); skip
// reports each with its reason, renders the others and ends with exit status 3.
TEST(OnError, SkipRendersTheOtherFramesAndNamesTheFailedOnes) {
  const struct {
    const char* name;
    std::vector<std::string> extra;
    int status;
    std::vector<int> written;
  } cases[] = {
      {"Stop", {}, 1, {}},
      {"StopByName", {"--on-error", "stop"}, 1, {}},
      {"Skip", {"--on-error", "skip"}, 3, {1, 4, 5}},
      {"SkipOneAtATime", {"--on-error=skip", "-j", "1"}, 3, {1, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteSequence(dir, 5);
    std::ofstream(dir / "f.0002.png", std::ios::trunc) << "not a picture";
    fs::remove(dir / "f.0003.png");
    std::vector<std::string> args = {"render", "f.%04d.png", "-o", "o.%04d.png", "--path", kPath, "--frames", "1-5"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliRun run = RunCli(args, dir.path());
    EXPECT_EQ(run.exit_status, c.status) << run.err;
    for (int f : c.written) EXPECT_TRUE(fs::exists(dir / FormatFrame("o.%04d.png", f))) << f << "\n" << run.err;
    if (c.status == 3) {
      EXPECT_FALSE(fs::exists(dir / "o.0002.png"));
      EXPECT_FALSE(fs::exists(dir / "o.0003.png"));
      EXPECT_TRUE(Contains(run.err, "smeartrace: error: frame 2: ")) << run.err;
      EXPECT_TRUE(Contains(run.err, "smeartrace: error: frame 3: cannot read f.0003.png: no such file")) << run.err;
      EXPECT_TRUE(Contains(run.err, "smeartrace: 3 of 5 frames written in ")) << run.err;
      EXPECT_TRUE(Contains(run.err, "; failed: 2-3\n")) << run.err;
      EXPECT_TRUE(Contains(run.err, "smeartrace: error: 2 of 5 frames failed: 2-3 (render them again with --frames 2-3)"))
          << run.err;
    } else {
      EXPECT_TRUE(Contains(run.err, "f.0003.png: no such file")) << "checked before any frame renders\n" << run.err;
    }
  }
}

TEST(OnError, SkipInJsonNamesEachFailure) {
  ScratchDir dir;
  WriteSequence(dir, 3);
  std::ofstream(dir / "f.0002.png", std::ios::trunc) << "not a picture";
  const CliRun run = RunCli(
      {"render", "f.%04d.png", "-o", "o.%04d.png", "--path", kPath, "--on-error", "skip", "--log-format", "json"},
      dir.path());
  EXPECT_EQ(run.exit_status, 3) << run.err;
  int failed = 0;
  bool summary = false;
  for (const std::string& line : Lines(run.err)) {
    if (!line.starts_with("{")) continue;  // the closing error line stays text
    const nlohmann::json json = nlohmann::json::parse(line);
    if (json.at("event") == "failed") {
      ++failed;
      EXPECT_EQ(json.at("frame"), 2);
      EXPECT_EQ(json.at("input"), "f.0002.png");
      EXPECT_FALSE(json.at("reason").get<std::string>().empty());
    }
    if (json.at("event") == "summary") {
      summary = true;
      EXPECT_EQ(json.at("failed"), "2");
      EXPECT_EQ(json.at("written"), 2);
      EXPECT_EQ(json.at("exit_status"), 3);
    }
  }
  EXPECT_EQ(failed, 1) << run.err;
  EXPECT_TRUE(summary) << run.err;
}

// The frame forms of farm chunks, end to end: the files written are the frames listed.
TEST(FramesOption, StepsNegativeFramesSpacesAndDollarF) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> files;
  } cases[] = {
      {"Step", {"--frames", "1-9x4"}, {"o.0001.png", "o.0005.png", "o.0009.png"}},
      {"SpacesAfterCommas", {"--frames", "2, 4,  6"}, {"o.0002.png", "o.0004.png", "o.0006.png"}},
      {"NegativeAfterAnEqualsSign", {"--frames=-2-0"}, {"o.-002.png", "o.-001.png", "o.0000.png"}},
      {"NegativeAsItsOwnArgument", {"--frames", "-1--1"}, {"o.-001.png"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WritePixels(dir / "still.png", RandomPixels(PixelDepth::kArgb8, 8, 8, 3));
    std::vector<std::string> args = {"render", "still.png", "-o", "o.$F4.png", "--path", kPath, "-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args, dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::vector<std::string> expected = c.files;
    expected.push_back("still.png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Entries(), expected);
  }
}

// A still with --frames is animated over: each frame is the still rendered at that frame's
// control values, the same as one render with those values.
TEST(StillInput, FramesAnimateOverAStillAndAPatternOutputAloneIsRefused) {
  ScratchDir dir;
  WritePixels(dir / "still.png", RandomPixels(PixelDepth::kArgb8, 24, 16, 9));
  const CliRun run = RunCli({"render", "still.png", "-o", "a.%02d.png", "--path", kPath, "--frames", "1-3",
                             "--blur-amount", "0@1,6@3", "-q"},
                            dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  for (const auto& [frame, amount] : {std::pair{"01", "0"}, std::pair{"02", "3"}, std::pair{"03", "6"}}) {
    SCOPED_TRACE(frame);
    const std::string single = std::string("single.") + frame + ".png";
    ASSERT_EQ(RunCli({"render", "still.png", "-o", single, "--path", kPath, "--blur-amount", amount, "-q"}, dir.path())
                  .exit_status,
              0);
    EXPECT_EQ(ReadPixels(dir / (std::string("a.") + frame + ".png"), PixelDepth::kArgb8).bytes,
              ReadPixels(dir / single, PixelDepth::kArgb8).bytes);
  }
  // Without --frames, a pattern output for one image was written under the pattern's own name.
  const CliRun refused = RunCli({"render", "still.png", "-o", "b.%04d.png", "--path", kPath}, dir.path());
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_TRUE(Contains(refused.err, "to animate over a still, name the frames with --frames")) << refused.err;
  EXPECT_FALSE(fs::exists(dir / "b.%04d.png"));
}

// The renderer started with standard error into a file, so the test can signal it mid-run.
class Running {
 public:
  Running(const std::vector<std::string>& args, const fs::path& dir, const fs::path& err) {
    std::vector<std::string> text = {CliPath()};
    text.insert(text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : text) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Running() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  pid_t pid() const { return pid_; }
  bool Alive() { return pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == 0; }
  int Wait() {
    if (pid_ > 0 && !waited_) ::waitpid(pid_, &status_, 0);
    waited_ = true;
    const int status = status_;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool waited_ = false;
};

// The hidden temporary files in `dir`; with `written`, only those the encoder has begun to fill
// (the empty one of the check that the folder takes new files comes and goes before).
std::vector<std::string> TemporaryFiles(const fs::path& dir, bool written = false) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    std::error_code error;
    if (written && !(fs::file_size(entry.path(), error) > 0 && !error)) continue;
    if (name.starts_with(".") && name.ends_with(".tmp")) found.push_back(name);
  }
  return found;
}

// Signalled while a frame is being written (its temporary file on disk): the temporary file
// goes, the frames written before stay whole, the exit status is 128 + the signal, and the last
// line names the frames that finished.
TEST(Interrupt, AtWriteTimeLeavesFinishedFramesAndNoPartialFile) {
  const struct {
    const char* name;
    int signal;
    int status;
    const char* frames;
    const char* killed_at;  // the temporary file's name begins so when the signal is sent
    std::vector<std::string> left;
    std::string line;
  } cases[] = {
      {"TermAtTheSecondFrame", SIGTERM, 143, "1-3", ".o.0002.png.", {"o.0001.png"},
       "smeartrace: interrupted by SIGTERM: 1 of 3 frames finished (1); 1 unfinished file removed"},
      {"IntAtTheFirstFrame", SIGINT, 130, "1-2", ".o.0001.png.", {},
       "smeartrace: interrupted by SIGINT: 0 of 2 frames finished; 1 unfinished file removed"},
      {"HupAtTheThirdFrame", SIGHUP, 129, "5-7", ".o.0007.png.", {"o.0005.png", "o.0006.png"},
       "smeartrace: interrupted by SIGHUP: 2 of 3 frames finished (5-6); 1 unfinished file removed"},
  };
  ScratchDir inputs;
  // Noise compressed at zlib's slowest level: the write of a frame takes long enough to be caught.
  WritePixels(inputs / "still.png", RandomPixels(PixelDepth::kArgb16, 600, 450, 5));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    fs::create_directory(dir.path() / "out");
    Running run({"render", inputs / "still.png", "-o", "out/o.%04d.png", "--path", "M 1 1 L 3 3", "--frames", c.frames,
                 "-j", "1", "--png-compression", "smallest", "--blur-amount", "1", "--samples", "4"},
                dir.path(), dir / "err.txt");
    ASSERT_GT(run.pid(), 0);
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!seen && run.Alive() && std::chrono::steady_clock::now() < deadline) {
      for (const std::string& name : TemporaryFiles(dir.path() / "out", true)) {
        seen = seen || name.starts_with(c.killed_at);
      }
      if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(seen) << "the frame's temporary file never showed";
    ::kill(run.pid(), c.signal);
    EXPECT_EQ(run.Wait(), c.status);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.path() / "out")) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, c.left) << "only finished frames, no temporary file";
    for (const std::string& file : left) {
      EXPECT_EQ(ReadPixels(dir / ("out/" + file), PixelDepth::kArgb16).width, 600) << file << " is whole";
    }
    std::ifstream err(dir / "err.txt");
    const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(text.ends_with(c.line + "\n")) << text;
  }
}

}  // namespace
}  // namespace smeartrace::cli
