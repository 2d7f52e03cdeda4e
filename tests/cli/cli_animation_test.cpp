// Sequences end to end: keyed controls and a path per frame must render each frame exactly as a
// single render with that frame's values and path does; frames are found on disk when not
// named; and no run writes over its own sources.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "cli_test_support.h"
#include "svg_path_data.h"

namespace smeartrace::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Formats one frame number into a printf-style pattern, e.g. ("in/f.%04d.png", 2) gives
// "in/f.0002.png"; snprintf cuts anything past 63 characters, which no pattern here reaches.
std::string Numbered(const char* format, int frame) {
  char name[64];
  std::snprintf(name, sizeof name, format, frame);
  return name;
}

// Writes the vertices of SVG path data in the JSON path-file form, so a JSON frame carries the
// same vertices as the path text it was made from and both must render alike.
std::string JsonOf(const std::string& path_data) {
  std::ostringstream json;
  // Seventeen significant digits let each double read back as the same value, so the JSON file
  // holds exactly the vertices that parsing the path data gave.
  json.precision(17);
  json << "{\"vertices\": [";
  // The separator starts empty and becomes ", " after the first vertex, so no comma leads or
  // trails the list.
  const char* comma = "";
  for (const PF_PathVertex& v : path_data::ParseSvgPathData(path_data)) {
    json << comma << "{\"x\": " << v.x << ", \"y\": " << v.y << ", \"tan_in_x\": " << v.tan_in_x
         << ", \"tan_in_y\": " << v.tan_in_y << ", \"tan_out_x\": " << v.tan_out_x << ", \"tan_out_y\": " << v.tan_out_y
         << "}";
    comma = ", ";
  }
  json << "]}";
  return json.str();
}

// Three frames (1 to 3) of a 32 x 24 picture, a path per frame and keys for five controls.
const char* const kPaths[] = {"M 2 20 C 10 2 20 25 29 5", "M 2 2 L 30 22", "M 30 2 C 20 30 10 -10 2 22"};
// Each key is VALUE@FRAME; ValuesAt below spells out, as plain values, what the run must make of
// these keys at frames 1 to 3. The reverse keys use the joined "=" form while the others take the
// next word.
const std::vector<std::string> kKeys = {"--blur-amount", "2@1,6@3",           "--samples", "8@1,12@3",
                                        "--taper",       "0@1,20@3",          "--reverse=off@1,on@2",
                                        "--dynamic-sampling", "on@1,off@3"};
// The same controls, frame by frame, as plain values.
std::vector<std::string> ValuesAt(int frame) {
  // The middle column is what the keys give at frame 2: blur halfway from 2 to 6 is 4, samples
  // halfway from 8 to 12 is 10, taper halfway from 0 to 20 is 10; dynamic sampling, an on/off
  // switch, holds on until its key at frame 3.
  const char* blur[] = {"2", "4", "6"};
  const char* samples[] = {"8", "10", "12"};
  const char* taper[] = {"0", "10", "20"};
  const char* dynamic[] = {"on", "on", "off"};
  // frame must be 1 to 3, since it indexes these three-entry arrays at frame - 1.
  std::vector<std::string> args = {"--blur-amount", blur[frame - 1], "--samples", samples[frame - 1], "--taper",
                                   taper[frame - 1], "--dynamic-sampling", dynamic[frame - 1]};
  // Reverse keyed off@1,on@2 is off only at frame 1 and holds on after its last key, so frames 2
  // and 3 pass the bare flag.
  if (frame >= 2) args.push_back("--reverse");
  return args;
}

// Lays down three random 32 x 24 frames, in/f.0001.png to in/f.0003.png, each from its own seed
// (301 to 303), and an empty out folder for sequence output.
void WriteFrames(const ScratchDir& dir) {
  fs::create_directories(dir.path() / "in");
  fs::create_directories(dir.path() / "out");
  for (int f = 1; f <= 3; ++f) {
    WritePixels(dir / Numbered("in/f.%04d.png", f), RandomPixels(PixelDepth::kArgb8, 32, 24, 300 + f));
  }
}

// A single render of frame `frame` with `path` and `controls`; returns its pixels.
std::vector<unsigned char> Single(const ScratchDir& dir, int frame, const std::string& path,
                                  const std::vector<std::string>& controls) {
  // Every call writes single.png in the scratch root, replacing the previous one, so its pixels
  // are read back before the next call.
  std::vector<std::string> args = {"render", Numbered("in/f.%04d.png", frame), "-o", "single.png", "--path", path};
  args.insert(args.end(), controls.begin(), controls.end());
  const CliRun run = RunCli(args, dir.path());
  // EXPECT, not ASSERT: gtest's ASSERT macros can only return from void functions, and this one
  // returns the pixels.
  EXPECT_EQ(run.exit_status, 0) << run.err;
  return ReadPixels(dir / "single.png", PixelDepth::kArgb8).bytes;
}

// One way to name a per-frame path: the --path argument, how its per-frame files are laid down,
// and the plain path a single render of each frame gets for comparison.
struct PathForm {
  const char* name;
  std::string pattern;                                      // --path
  std::function<void(const ScratchDir&)> write;             // the per-frame files, if any
  std::function<std::string(int frame)> single;             // the same path for a single render
  // An empty list leaves out --frames, so the run takes its frames from the input pattern's files
  // on disk.
  std::vector<std::string> frames;                          // --frames, or none: found on disk
  // The printf spellings are the defaults; a form may switch to # or @@@@, which must name the
  // same four-digit files the check below reads back.
  std::string input = "in/f.%04d.png", output = "out/g.%04d.png";
};

TEST(CliAnimation, KeyedControlsAndPerFramePathsRenderLikeSingleRendersOfEachFrame) {
  ScratchDir dir;
  WriteFrames(dir);
  // Returns a writer that puts content(kPaths[f - 1]) into the file format names for frames 1 to
  // 3; format and content are captured by value, so the writer outlives this call.
  auto files = [](const char* format, std::function<std::string(const std::string&)> content) {
    return [=](const ScratchDir& d) {
      for (int f = 1; f <= 3; ++f) std::ofstream(d / Numbered(format, f)) << content(kPaths[f - 1]);
    };
  };
  // Every file form stores kPaths unchanged, so the single render of frame f gets kPaths[f - 1] as
  // its path.
  auto same = [](int frame) { return std::string(kPaths[frame - 1]); };
  // The last form puts the frame number into the path data itself: for frame 2 the pattern gives
  // "M 2 2 C 10 2 20 25 29 2", which single builds by formatting the first %d and appending the
  // second.
  const PathForm forms[] = {
      {"JsonFiles", "m.%04d.json", files("m.%04d.json", JsonOf), same, {"--frames", "1-3"}},
      {"SvgFilesFramesFoundOnDisk", "m.#.svg",
       files("m.%04d.svg",
             [](const std::string& d) {
               // Only the d attribute differs between frames; the path sits directly under the
               // root element.
               return "<svg xmlns='http://www.w3.org/2000/svg'><path d='" + d + "'/></svg>";
             }),
       same, {}, "in/f.#.png", "out/g.#.png"},
      {"PathDataFiles", "m.@@@@.txt", files("m.%04d.txt", [](const std::string& d) { return d + "\n"; }), same,
       {"--frames", "1-3"}, "in/f.@@@@.png"},
      {"PathDataWithTheFrameNumber", "M 2 %d C 10 2 20 25 29 %d", [](const ScratchDir&) {},
       [](int frame) { return Numbered("M 2 %d C 10 2 20 25 29 ", frame) + std::to_string(frame); },
       {"--frames", "1-3"}},
  };

  // All forms share one scratch folder; earlier forms' path files stay behind, but their
  // extensions differ, so they never match a later form's pattern.
  for (const PathForm& form : forms) {
    SCOPED_TRACE(form.name);
    form.write(dir);
    // Emptying out between forms means the frames read below can only come from this form's run.
    fs::remove_all(dir.path() / "out");
    fs::create_directory(dir.path() / "out");
    std::vector<std::string> args = {"render", form.input, "-o", form.output, "--path", form.pattern};
    args.insert(args.end(), form.frames.begin(), form.frames.end());
    args.insert(args.end(), kKeys.begin(), kKeys.end());
    const CliRun run = RunCli(args, dir.path());
    // ASSERT ends the test at the first form that fails, since its frames would not exist to
    // compare.
    ASSERT_EQ(run.exit_status, 0) << run.err;
    for (int f = 1; f <= 3; ++f) {
      // Output is read back under the four-digit printf name whatever spelling the form used, so
      // #, @@@@ and %04d must all pad to four digits.
      EXPECT_EQ(ReadPixels(dir / Numbered("out/g.%04d.png", f), PixelDepth::kArgb8).bytes,
                Single(dir, f, form.single(f), ValuesAt(f)))
          << "frame " << f;
    }
  }
  // The comparison shows something: each frame's path and each frame's values change its pixels.
  EXPECT_NE(Single(dir, 3, kPaths[0], ValuesAt(3)), Single(dir, 3, kPaths[2], ValuesAt(3)));
  // Frame 2 with frame 1's values against its own: blur 2 vs 4, samples 8 vs 10, taper 0 vs 10,
  // reverse off vs on, so the interpolated values must reach the pixels.
  EXPECT_NE(Single(dir, 2, kPaths[1], ValuesAt(1)), Single(dir, 2, kPaths[1], ValuesAt(2)));
}

// A plain flag's keys (or value) may follow it as the next word: the same render as after "=".
TEST(CliAnimation, AFlagsKeysNeedNoEquals) {
  ScratchDir dir;
  WriteFrames(dir);
  // spaced gives the flag's keys or value as the next word; joined uses "=" or, for a single on,
  // the bare flag.
  const struct {
    const char* name;
    std::vector<std::string> spaced, joined;
    std::vector<std::string> frames;
  } cases[] = {
      {"Keys", {"--reverse", "off@1,on@2"}, {"--reverse=off@1,on@2"}, {"--frames", "1-3"}},
      {"OneValue", {"--reverse", "on"}, {"--reverse"}, {"--frames", "2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // outputs[0] gathers the spaced run's frames and outputs[1] the joined run's, each in frame
    // order.
    std::vector<std::vector<unsigned char>> outputs[2];
    for (int form = 0; form < 2; ++form) {
      std::vector<std::string> args = {"render", "in/f.%04d.png", "-o", "out/g.%04d.png", "--path", kPaths[0],
                                       "--blur-amount", "6"};
      args.insert(args.end(), c.frames.begin(), c.frames.end());
      const std::vector<std::string>& reverse = form == 0 ? c.spaced : c.joined;
      args.insert(args.end(), reverse.begin(), reverse.end());
      const CliRun run = RunCli(args, dir.path());
      ASSERT_EQ(run.exit_status, 0) << run.err;
      for (int f = 1; f <= 3; ++f) {
        // With --frames 2 only g.0002.png is written, so only the frames that exist are collected.
        if (fs::exists(dir.path() / Numbered("out/g.%04d.png", f))) {
          outputs[form].push_back(ReadPixels(dir / Numbered("out/g.%04d.png", f), PixelDepth::kArgb8).bytes);
        }
      }
      // Clearing out keeps the second run's frames from mixing with the first's.
      fs::remove_all(dir.path() / "out");
      fs::create_directory(dir.path() / "out");
    }
    // Without this, two runs that wrote nothing would compare equal and prove nothing.
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_EQ(outputs[0], outputs[1]);
  }
}

TEST(CliAnimation, WithoutFramesThePatternsFilesOnDiskAreTheSequence) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "in");
  fs::create_directories(dir.path() / "out");
  // f.12.png and f.0007.tif look alike but are not frames of in/f.%04d.png.
  for (const char* name : {"in/f.0002.png", "in/f.0003.png", "in/f.12.png", "in/f.0007.tif"}) {
    WritePixels(dir / name, RandomPixels(PixelDepth::kArgb8, 8, 8, 1));
  }
  // --timings makes the run report reading each frame, which shows it treated the input as a
  // sequence.
  const CliRun run =
      RunCli({"render", "in/f.%04d.png", "-o", "out/g.#.png", "--path", "M 0 0 L 7 7", "--timings"}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.err.find("frame 3: read "), std::string::npos) << "reported as a sequence: " << run.err;
  // Directory order is unspecified, so the names are sorted before the comparison.
  const std::vector<std::string> written = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path() / "out")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }();
  // Output frames keep the input's numbers, 2 and 3, rather than being renumbered from 1.
  EXPECT_EQ(written, std::vector<std::string>({"g.0002.png", "g.0003.png"}));

  // A sequence found on disk with a single-file output is refused as a usage error, status 2.
  const CliRun one = RunCli({"render", "in/f.%04d.png", "-o", "one.png", "--path", "M 0 0 L 7 7"}, dir.path());
  EXPECT_EQ(one.exit_status, 2);
  EXPECT_NE(one.err.find("a sequence found on disk needs OUTPUT to be a frame pattern"), std::string::npos) << one.err;

  // A gap in the frames found is refused: a lost frame, not a wish.
  WritePixels(dir / "in/f.0006.png", RandomPixels(PixelDepth::kArgb8, 8, 8, 1));
  // Frames 2, 3 and 6 are now on disk, so 4 is the first number missing; the run fails with status
  // 1 instead of rendering 2, 3 and 6 as if they were consecutive.
  const CliRun gap = RunCli({"render", "in/f.%04d.png", "-o", "out/h.#.png", "--path", "M 0 0 L 7 7"}, dir.path());
  EXPECT_EQ(gap.exit_status, 1);
  EXPECT_EQ(gap.err, "smeartrace: error: frame 4 of in/f.%04d.png is missing: found 2 to 6 on disk with gaps (name "
                     "the frames to render with --frames)\n");
}

TEST(CliAnimation, AMissingPathOfOneFrameStopsBeforeAnyFrameIsWritten) {
  ScratchDir dir;
  WriteFrames(dir);
  std::ofstream(dir / "m.0001.json") << JsonOf(kPaths[0]);
  std::ofstream(dir / "m.0003.json") << JsonOf(kPaths[2]);
  // Path files exist for frames 1 and 3 but not 2.
  const CliRun run = RunCli(
      {"render", "in/f.%04d.png", "--frames", "1-3", "-o", "out/g.%04d.png", "--path", "m.%04d.json"}, dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "smeartrace: error: frame 2: cannot read path file m.0002.json: no such file\n");
  // Path files are checked before any frame renders, so not even frame 1, whose path is fine, is
  // written.
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}

// Refused before anything is rendered: every input keeps its bytes and nothing is added.
TEST(CliAnimation, NoRunWritesOverItsSources) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {"OutputPatternIsTheInputPattern",
       {"render", "in/f.%04d.png", "--frames", "1-3", "-o", "in/f.%04d.png"},
       "the output in/f.0001.png is the input in/f.0001.png: refusing to write over a source"},
      {"SpelledWithHashes", {"render", "in/f.%04d.png", "--frames", "2-3", "-o", "./in/f.#.png"},
       "the output ./in/f.0002.png is the input in/f.0002.png"},
      {"ThroughALinkedFolder", {"render", "in/f.%04d.png", "--frames", "1-3", "-o", "linked/f.@@@@.png"},
       "the output linked/f.0001.png is the input in/f.0001.png"},
      {"OneFrameHardLinked", {"render", "in/f.%04d.png", "--frames", "1-3", "-o", "out/g.%04d.png"},
       "the output out/g.0002.png is the input in/f.0002.png"},
      // Output frame 2 is in/f.12.png, the input of frame 12.
      {"AnOutputFrameIsAnotherFramesInput", {"render", "in/f.%d.png", "--frames", "1,2,12", "-o", "in/f.1%d.png"},
       "the output in/f.12.png is the input in/f.12.png"},
      {"FramesFoundOnDisk", {"render", "in/f.#.png", "-o", "in/f.%04d.png"}, "is the input in/f.0001.png"},
      {"SingleImage", {"render", "in/f.0003.png", "-o", "in/../in/f.0003.png"},
       "the output in/../in/f.0003.png is the input in/f.0003.png"},
      {"FieldPreviewIsAnOutputFrame",
       {"render", "in/f.%04d.png", "--frames", "1-3", "-o", "out/h.%04d.png", "--field-preview", "out/h.0003.png"},
       "--field-preview out/h.0003.png is the output out/h.0003.png: the preview would replace the render"},
      {"FieldPreviewIsAnInput", {"render", "in/f.0001.png", "-o", "out/x.png", "--field-preview", "in/f.0001.png"},
       "--field-preview in/f.0001.png is the input in/f.0001.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteFrames(dir);
    // Unpadded copies for the in/f.%d.png case: f % 10 maps 1, 2 and 3 to themselves and 12 to 2,
    // so in/f.12.png holds frame 2's pixels.
    for (int f : {1, 2, 3, 12}) {
      fs::copy_file(dir / Numbered("in/f.%04d.png", f % 10), dir / Numbered("in/f.%d.png", f));
    }
    // The relative target makes linked/f.0001.png the same file as in/f.0001.png.
    fs::create_directory_symlink("in", dir.path() / "linked");
    // out/g.0002.png and in/f.0002.png are one file under two names, so in OneFrameHardLinked only
    // frame 2 collides.
    fs::create_hard_link(dir.path() / "in/f.0002.png", dir.path() / "out/g.0002.png");
    // Records each regular file's path and bytes, sorted, so any file created, changed or left
    // behind makes the snapshots differ.
    auto snapshot = [&] {
      std::vector<std::pair<std::string, std::vector<unsigned char>>> files;
      for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        // Symlinked files are skipped; the iterator does not descend into the linked folder by
        // default, so its contents are not counted twice.
        if (!entry.is_regular_file() || entry.is_symlink()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().string(), std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
      }
      std::sort(files.begin(), files.end());
      return files;
    };
    const auto before = snapshot();

    std::vector<std::string> args = c.args;
    // With a path and a control added, each case lacks nothing a render needs, so the collision is
    // the only reason left to refuse.
    args.insert(args.end(), {"--path", "M 0 0 L 30 20", "--blur-amount", "3"});
    const CliRun run = RunCli(args, dir.path());
    // Status 2: refused as a usage error before any rendering.
    EXPECT_EQ(run.exit_status, 2);
    // rfind starting at position 0 only matches at the start, so this checks that the prefix opens
    // the message.
    EXPECT_EQ(run.err.rfind("smeartrace: error: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(snapshot(), before) << "a file was written";
  }
}

TEST(CliAnimation, OverwritingOtherFilesNeedsNoForce) {
  ScratchDir dir;
  WriteFrames(dir);
  // Plain text rather than a PNG: reading it back as a 32-pixel-wide image shows the render
  // replaced it.
  std::ofstream(dir / "out/g.0002.png") << "an older render";
  std::ofstream(dir / "field.png") << "an older preview";
  const CliRun run = RunCli({"render", "in/f.%04d.png", "--frames", "1-3", "-o", "out/g.%04d.png", "--path",
                             "M 0 0 L 30 20", "--field-preview", "field.png"},
                            dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadPixels(dir / "out/g.0002.png", PixelDepth::kArgb8).width, 32);
  EXPECT_EQ(ReadPixels(dir / "field.png", PixelDepth::kArgb8).width, 32);
}

}  // namespace
}  // namespace smeartrace::cli
