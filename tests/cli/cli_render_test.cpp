// The built program end to end: `smeartrace render` must equal a direct engine call bit for
// bit at every depth, and the frame sequences, the path forms, demo, info and help must work
// as a user runs them.
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace smeartrace::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// A path given three ways: as path data, and as the vertex list it stands for.
constexpr const char* kPathData = "M 3 20 C 10 2 20 25 29 5";
// The same curve as kPathData, in the order x, y, tan_in_x, tan_in_y, tan_out_x, tan_out_y, with
// tangents as absolute control points: the first vertex's out tangent (10, 2) and the second's in
// tangent (20, 25) are the C command's two control points, and the ends' unused tangents sit on
// the points themselves.
const std::vector<PF_PathVertex> kPathVertices = {{3, 20, 3, 20, 10, 2}, {29, 5, 20, 25, 29, 5}};

// Renders without the program: the input is turned into the engine's ARGB layout, and the output
// buffer has the same size and row stride, so the returned bytes can be compared directly with
// ToArgb of a file the program wrote.
std::vector<unsigned char> DirectEngine(const RgbaPixels& input, const std::vector<PF_PathVertex>& path,
                                        const BlurSettings& settings) {
  std::vector<unsigned char> in = ToArgb(input);
  std::vector<unsigned char> out(in.size());
  // Bytes per row are taken from the total size over the height, which holds only while ToArgb
  // packs rows with no padding; a 32-pixel-wide frame gives a 24th of the buffer per row.
  const int32_t stride = static_cast<int32_t>(in.size() / input.height);
  RunBlurEngine(input.depth, {}, path, ImageView{in.data(), stride, input.width, input.height, input.depth},
                ImageView{out.data(), stride, input.width, input.height, input.depth}, settings);
  return out;
}

// One row of the bit-exact table: the name gives the test's name and its printout, the extension
// picks the file format the program writes, and the controls feed both the command line and the
// direct engine call.
struct BitExactCase {
  const char* name;
  PixelDepth depth;
  const char* extension;
  TestControls controls;
};
void PrintTo(const BitExactCase& c, std::ostream* os) { *os << c.name; }

// Starts from default controls and applies one change, so a table entry only names what differs
// from the defaults; the captureless lambdas in the table convert to this function pointer.
TestControls With(void (*change)(TestControls&)) {
  TestControls c;
  change(c);
  return c;
}

class RenderMatchesEngine : public ::testing::TestWithParam<BitExactCase> {};

// Random 32 x 24 pixels with seed 7 go through the program and through DirectEngine with the same
// controls; the file read back must match the engine's buffer byte for byte.
TEST_P(RenderMatchesEngine, BitForBit) {
  const BitExactCase& c = GetParam();
  ScratchDir dir;
  const RgbaPixels input = RandomPixels(c.depth, 32, 24, 7);
  const std::string in = std::string("in.") + c.extension, out = std::string("out.") + c.extension;
  WritePixels(dir / in, input);

  // The engine is handed the stored values, colour under alpha 0 included.
  std::vector<std::string> args = {"render", in, "-o", out, "--path", kPathData, "--keep-hidden-colour"};
  // The same TestControls become the flags here and the BlurSettings below, so both sides see
  // identical settings.
  for (const std::string& a : c.controls.Args()) args.push_back(a);
  const CliRun run = RunCli(args, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // RunCli's standard error is a pipe, so neither a carriage return nor an escape sequence may
  // appear in it.
  EXPECT_EQ(run.err.find_first_of("\r\033"), std::string::npos) << "no progress bar when standard error is not a terminal";
  EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;

  const RgbaPixels rendered = ReadPixels(dir / out, c.depth);
  ASSERT_EQ(rendered.channels, 4);
  // A host at a preview resolution draws the mask on the downsampled layer: the module gets the
  // path's numbers times the factor.
  std::vector<PF_PathVertex> path = kPathVertices;
  // Every coordinate and tangent is scaled by num / den; the product is taken first in double, so
  // 3 / 4 is not cut to zero: (29, 5) becomes (21.75, 3.75), and at 1 / 2 the point (3, 20)
  // becomes (1.5, 10).
  for (PF_PathVertex& v : path) {
    for (double* n : {&v.x, &v.y, &v.tan_in_x, &v.tan_in_y, &v.tan_out_x, &v.tan_out_y}) {
      *n = *n * c.controls.downsample_num / c.controls.downsample_den;
    }
  }
  // Settings() must describe the same blur as Args() for this to hold.
  const std::vector<unsigned char> expected = DirectEngine(input, path, c.controls.Settings());
  // Compares whole buffers in one check, so a single differing byte fails the case.
  EXPECT_TRUE(ToArgb(rendered) == expected) << "the file differs from the engine's output";
  // If the blur left the input as it was, an equal result would prove nothing about the program,
  // so the engine's output must differ from the input.
  EXPECT_NE(expected, ToArgb(input)) << "the blur changed nothing: the comparison shows nothing";
}

// Each depth appears twice, once at the defaults and once with changed controls; float is written
// only as TIFF, since PNG has no float samples.
const BitExactCase kBitExactCases[] = {
    {"Bits8Defaults", PixelDepth::kArgb8, "png", TestControls{}},
    {"Bits8Options", PixelDepth::kArgb8, "tif",
     With([](TestControls& c) {
       c.blur_amount = 2.5, c.reverse = true, c.bidirectional = true, c.ignore_alpha = true, c.taper = 0;
       c.dynamic_sampling = false, c.samples = 40, c.smoothness = 0;
     })},
    {"Bits16Defaults", PixelDepth::kArgb16, "png", TestControls{}},
    {"Bits16Ramp", PixelDepth::kArgb16, "tif",
     With([](TestControls& c) {
       // Start and end blur and the fall-offs are set together so that the ramp along the path
       // differs from the flat defaults.
       c.blur_amount = 6, c.start_blur = 90, c.end_blur = 10, c.start_fall_off = 20, c.end_fall_off = 70;
       c.downsample_num = 1, c.downsample_den = 2, c.smoothness = 1, c.samples = 5;
     })},
    {"FloatDefaults", PixelDepth::kArgbFloat, "tif", TestControls{}},
    {"FloatOptions", PixelDepth::kArgbFloat, "tif",
     With([](TestControls& c) {
       // 3 / 4 is a downsample factor that has no exact short binary fraction, unlike 1 / 2, so
       // rounding in the path scaling is tested too.
       c.blur_amount = 1.7, c.taper = 55.5, c.ignore_alpha = true, c.reverse = true, c.downsample_num = 3;
       c.downsample_den = 4, c.smoothness = 0.25;
     })},
};

// The test names come from the case names, such as
// Depths/RenderMatchesEngine.BitForBit/FloatOptions.
INSTANTIATE_TEST_SUITE_P(Depths, RenderMatchesEngine, ::testing::ValuesIn(kBitExactCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The SVG's translate(1 2) moves M 2 18 C 9 0 19 23 28 3 onto M 3 20 C 10 2 20 25 29 5, which is
// kPathData, and the JSON lists kPathVertices, so all three outputs must be identical.
TEST(CliRender, SvgAndJsonPathsRenderLikeTheirPathData) {
  ScratchDir dir;
  WritePixels(dir / "in.png", RandomPixels(PixelDepth::kArgb8, 32, 24, 3));
  std::ofstream(dir / "mask.svg") << "<svg xmlns='http://www.w3.org/2000/svg'><g transform='translate(1 2)'>"
                                     "<path id='m' d='M 2 18 C 9 0 19 23 28 3'/></g></svg>";
  std::ofstream(dir / "mask.json") << R"({"vertices": [
      {"x": 3, "y": 20, "tan_in_x": 3, "tan_in_y": 20, "tan_out_x": 10, "tan_out_y": 2},
      {"x": 29, "y": 5, "tan_in_x": 20, "tan_in_y": 25, "tan_out_x": 29, "tan_out_y": 5}]})";
  for (const auto& [path, out] : std::vector<std::pair<std::string, std::string>>{
           {kPathData, "data.png"}, {"mask.svg", "svg.png"}, {"mask.json", "json.png"}}) {
    const CliRun run = RunCli({"render", "in.png", "-o", out, "--path", path, "--blur-amount", "4"}, dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
  }
  // --path-id picks the path by its id; in this file it is the only path, so the result must equal
  // the render without the id.
  RunCli({"render", "in.png", "-o", "svg-id.png", "--path", "mask.svg", "--path-id", "m", "--blur-amount", "4"},
         dir.path());
  const RgbaPixels data = ReadPixels(dir / "data.png", PixelDepth::kArgb8);
  EXPECT_EQ(ReadPixels(dir / "svg.png", PixelDepth::kArgb8).bytes, data.bytes);
  EXPECT_EQ(ReadPixels(dir / "svg-id.png", PixelDepth::kArgb8).bytes, data.bytes);
  EXPECT_EQ(ReadPixels(dir / "json.png", PixelDepth::kArgb8).bytes, data.bytes);
}

// Frames 8 to 11 are read through a zero-padded pattern (f.0008.png) and written through a plain
// one (g.8.png); each must equal a render of that one file alone.
TEST(CliRender, FrameSequencesRenderEveryFrameLikeSingleRenders) {
  ScratchDir dir;
  fs::create_directories(dir.path() / "in");
  fs::create_directories(dir.path() / "out");
  // Seeds 58 to 61 give every frame different pixels, so a frame written under the wrong number
  // would not match its single render.
  for (int f = 8; f <= 11; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "in/f.%04d.png", f);
    WritePixels(dir / name, RandomPixels(PixelDepth::kArgb16, 24, 16, 50 + f));
  }
  // Three jobs over four frames, so at least one job handles more than one frame.
  const CliRun run = RunCli({"render", "in/f.%04d.png", "--frames", "8-11", "-o", "out/g.%d.png", "--path",
                             "M 1 1 L 22 14", "--blur-amount", "3", "--jobs", "3"},
                            dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  for (int f = 8; f <= 11; ++f) {
    char in[32];
    std::snprintf(in, sizeof in, "in/f.%04d.png", f);
    const std::string single = "single" + std::to_string(f) + ".png";
    ASSERT_EQ(RunCli({"render", in, "-o", single, "--path", "M 1 1 L 22 14", "--blur-amount", "3"}, dir.path())
                  .exit_status,
              0);
    EXPECT_EQ(ReadPixels(dir / ("out/g." + std::to_string(f) + ".png"), PixelDepth::kArgb16).bytes,
              ReadPixels(dir / single, PixelDepth::kArgb16).bytes)
        << "frame " << f;
  }
}

// However the cores are shared out (frames at once, engine threads per frame) and however PNG is
// compressed, every frame keeps every pixel; --timings adds one line per frame and a total.
TEST(CliRender, ThreadsJobsAndCompressionKeepEveryPixel) {
  // The "one" folder, with one job and one thread, is the reference that every other setting's
  // frames are compared with.
  ScratchDir dir;
  fs::create_directories(dir.path() / "in");
  for (int f = 1; f <= 3; ++f)
    WritePixels(dir / ("in/f." + std::to_string(f) + ".png"), RandomPixels(PixelDepth::kArgb8, 40, 30, 90 + f));
  struct Setting {
    const char* out;
    std::vector<std::string> options;
  };
  const Setting settings[] = {
      {"one", {"--jobs", "1", "--threads", "1"}},
      {"wide", {"--jobs", "1", "--threads", "5"}},
      {"many", {"--jobs", "3", "--threads", "2"}},
      {"small", {"--png-compression", "smallest"}},
  };
  for (const Setting& setting : settings) {
    fs::create_directories(dir.path() / setting.out);
    std::vector<std::string> args = {"render", "in/f.%d.png", "--frames", "1-3", "-o",
                                     std::string(setting.out) + "/f.%d.png", "--path", "M 2 25 C 10 0 30 30 38 4",
                                     "--blur-amount", "4", "--timings"};
    args.insert(args.end(), setting.options.begin(), setting.options.end());
    const CliRun run = RunCli(args, dir.path());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    for (int f = 1; f <= 3; ++f) {
      EXPECT_NE(run.err.find("frame " + std::to_string(f) + ": read "), std::string::npos) << run.err;
      const std::string name = "/f." + std::to_string(f) + ".png";
      EXPECT_EQ(ReadPixels(dir / (setting.out + name), PixelDepth::kArgb8).bytes,
                ReadPixels(dir / ("one" + name), PixelDepth::kArgb8).bytes)
          << setting.out << name;
    }
    EXPECT_NE(run.err.find("all frames: read "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(", blur "), std::string::npos) << "the engine's phases reach the renderer";
  }
  // The smallest compression setting may not give a larger file than the default one; the pixels
  // are already shown to be equal above.
  EXPECT_LE(fs::file_size(dir.path() / "small/f.1.png"), fs::file_size(dir.path() / "one/f.1.png"));
}

// With f2.png absent, every frame must be found before any output is written: the run fails with
// status 1 and exactly one error line, and the folder holds only the two inputs.
TEST(CliRender, MissingFrameStopsBeforeAnyFrameIsWritten) {
  ScratchDir dir;
  WritePixels(dir / "f1.png", RandomPixels(PixelDepth::kArgb8, 8, 8, 1));
  WritePixels(dir / "f3.png", RandomPixels(PixelDepth::kArgb8, 8, 8, 3));
  const CliRun run = RunCli({"render", "f%d.png", "--frames", "1-3", "-o", "o%d.png", "--path", "M 0 0 L 7 7"}, dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "smeartrace: error: cannot read f2.png: no such file\n");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>({"f1.png", "f3.png"}));
}

// The path runs along row 5 from x 0 to 19; the pixel checked is at column 10, row 2, three rows
// above it, at offset (2 * 20 + 10) channels into the field picture.
TEST(CliRender, FieldPreviewIsWrittenBesideTheRender) {
  ScratchDir dir;
  WritePixels(dir / "in.exr", RandomPixels(PixelDepth::kArgbFloat, 20, 10, 1), "half", true);
  const CliRun run = RunCli({"render", "in.exr", "-o", "out.exr", "--path", "M 0 5 L 19 5", "--field-preview",
                             "field.png", "--smoothness", "0"},
                            dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const RgbaPixels field = ReadPixels(dir / "field.png", PixelDepth::kArgb8);
  EXPECT_EQ(field.width, 20);
  EXPECT_EQ(field.height, 10);
  const unsigned char* p = field.bytes.data() + (2 * 20 + 10) * field.channels;
  // The field picture shows a rightward smear as opaque pure red.
  EXPECT_EQ(std::vector<int>(p, p + 4), std::vector<int>({255, 0, 0, 255})) << "red: the smear runs right";
}

// rfind(line, 0) equal to 0 means standard error starts with the module's debug line for that
// depth.
TEST(CliRender, VerboseShowsTheModulesDebugOutputForEachDepth) {
  ScratchDir dir;
  const struct {
    PixelDepth depth;
    const char* file;
    const char* line;
  } cases[] = {{PixelDepth::kArgb8, "a.png", "Smeartrace: Using 8-bit format\n"},
               {PixelDepth::kArgb16, "b.png", "Smeartrace: Using 16-bit format\n"},
               {PixelDepth::kArgbFloat, "c.tif", "Smeartrace: Using 32-bit float format\n"}};
  for (const auto& c : cases) {
    WritePixels(dir / c.file, RandomPixels(c.depth, 4, 4, 1));
    const CliRun run = RunCli({"render", c.file, "-o", std::string("o") + c.file, "--path", "M 0 0 L 3 3", "--verbose"},
                              dir.path());
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err << "the debug line, then the log's line per file";
  }
}

// The demo's after.png is what `smeartrace render` makes of before.png with the settings the
// demo names; defaults.png is the same at the default controls.
TEST(CliDemo, WritesItsSettingsRenderTheDefaultsAndTheField) {
  ScratchDir dir;
  const CliRun run = RunCli({"demo", "-o", "pictures/demo"}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string settings = "--blur-amount 12 --samples 64";
  EXPECT_NE(run.out.find("with " + settings + ":"), std::string::npos) << run.out;
  for (const char* name : {"before.png", "after.png", "defaults.png", "field.png"}) {
    EXPECT_NE(run.out.find(name), std::string::npos) << name << "\n" << run.out;
  }
  const std::string path = "M 40 300 C 220 -40 420 400 600 60";
  ASSERT_EQ(RunCli({"render", "pictures/demo/before.png", "-o", "settings.png", "--path", path, "--blur-amount", "12",
                    "--samples", "64"},
                   dir.path())
                .exit_status,
            0);
  ASSERT_EQ(RunCli({"render", "pictures/demo/before.png", "-o", "defaults.png", "--path", path}, dir.path()).exit_status,
            0);
  const RgbaPixels after = ReadPixels(dir / "pictures/demo/after.png", PixelDepth::kArgb8);
  const RgbaPixels defaults = ReadPixels(dir / "pictures/demo/defaults.png", PixelDepth::kArgb8);
  EXPECT_EQ(after.bytes, ReadPixels(dir / "settings.png", PixelDepth::kArgb8).bytes);
  EXPECT_EQ(defaults.bytes, ReadPixels(dir / "defaults.png", PixelDepth::kArgb8).bytes);
  // after.png and defaults.png must differ, or the settings would show nothing.
  EXPECT_NE(after.bytes, defaults.bytes);
  EXPECT_NE(after.bytes, ReadPixels(dir / "pictures/demo/before.png", PixelDepth::kArgb8).bytes);
  EXPECT_EQ(ReadPixels(dir / "pictures/demo/field.png", PixelDepth::kArgb8).width, after.width);
  // With --quiet the demo prints nothing to standard output.
  EXPECT_EQ(RunCli({"demo", "-o", "quiet", "--quiet"}, dir.path()).out, "");
}

// Each text is searched as a substring of the output, so the column spacing inside these strings
// must match the report exactly.
TEST(CliInfo, ReportsWhatTheModuleDeclares) {
  ScratchDir dir;
  const CliRun run = RunCli({"info"}, dir.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  for (const char* text : {"match name         Vorne_Smeartrace", "category           Blur & Sharpen",
                           "kind               eFKT (0x65464B54)", "version            1.0.0, development, build 1",
                           "out flags 2        0x08000000 (supports threaded rendering)", "Parameters (14, as declared)",
                           "2   Blur Amount        float slider  0 to 500   0 to 500   100.0    1     0    --blur-amount",
                           "10  Dynamic Sampling   checkbox      on or off  -          on       -     10   --dynamic-sampling",
                           "294 bytes", "eMNA  match name                     \"Vorne_Smeartrace\"",
                           "This is an effect that applies blur in the direction of the mask path."}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  }
}

// With the module loaded, the help lists each control with its range and default.
TEST(CliHelp, ListsTheControlsWithTheirRanges) {
  ScratchDir dir;
  const CliRun run = RunCli({"render", "--help"}, dir.path());
  EXPECT_EQ(run.exit_status, 0);
  for (const char* text : {"--blur-amount", "Blur Amount: 0 to 500, default 100.0", "--start-fall-off",
                           "--samples", "Samples: 4 to 64, default 16", "--dynamic-sampling", "--reverse",
                           "--ignore-alpha", "--downsample", "--frames", "--field-preview"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  }
}

// No option finds the module beside the build; --module takes precedence over the environment
// variable; a bad environment path alone fails with status 1.
TEST(CliModule, FoundBesideTheBuildOrNamedByOptionOrEnvironment) {
  ScratchDir dir;
  EXPECT_EQ(RunCli({"info"}, dir.path()).exit_status, 0);
  EXPECT_EQ(RunCli({"info", "--module", ModulePath()}, dir.path(), {"SMEARTRACE_MODULE=/nonexistent.so"}).exit_status, 0);
  const CliRun env = RunCli({"info"}, dir.path(), {"SMEARTRACE_MODULE=/nonexistent.so"});
  EXPECT_EQ(env.exit_status, 1);
  EXPECT_NE(env.err.find("cannot load the effect module /nonexistent.so"), std::string::npos) << env.err;
  // Help still works, and says why the controls are missing.
  const CliRun help = RunCli({"render", "--help"}, dir.path(), {"SMEARTRACE_MODULE=/nonexistent.so"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_NE(help.out.find("--path"), std::string::npos);
  EXPECT_EQ(help.out.find("--blur-amount"), std::string::npos);
}

// The file of a library the dynamic loader has loaded into this process, by its soname.
std::string LoadedLibraryFile(const char* soname) {
  void* handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
  link_map* map = nullptr;
  if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return "";
  std::string file = map->l_name;
  dlclose(handle);
  return file;
}

// A copy of the module sits in the scratch folder as smeartrace.so; a bare name given by option or
// by environment must be opened from the current folder, whatever the environment says.
TEST(CliModule, ANameIsAPathAsWrittenNeverALoaderSearch) {
  ScratchDir dir;
  fs::copy_file(ModulePath(), dir.path() / "smeartrace.so");
  for (const char* env : {"SMEARTRACE_MODULE=smeartrace.so", "SMEARTRACE_MODULE=/nonexistent.so"}) {
    SCOPED_TRACE(env);
    const CliRun run = RunCli({"info", "--module", "smeartrace.so"}, dir.path(), {env});
    EXPECT_EQ(run.exit_status, 0) << run.err;
  }
  EXPECT_EQ(RunCli({"info"}, dir.path(), {"SMEARTRACE_MODULE=smeartrace.so"}).exit_status, 0);
  // A library the loader would find by its name is not looked for there; a copy in the current
  // folder is loaded, and is no effect module.
  const std::string libm = LoadedLibraryFile("libm.so.6");
  // The test process itself has libm loaded, so its file is known and can be copied below.
  ASSERT_FALSE(libm.empty());
  const CliRun system = RunCli({"info", "--module", "libm.so.6"}, dir.path());
  // With no libm.so.6 in the current folder, the program looks for ./libm.so.6 rather than asking
  // the loader, and fails to load it.
  EXPECT_NE(system.err.find("cannot load the effect module ./libm.so.6"), std::string::npos) << system.err;
  fs::copy_file(libm, dir.path() / "libm.so.6");
  // A real shared library in the folder loads, but the program recognises that it is not an effect
  // module and exits with status 1.
  const CliRun copy = RunCli({"info", "--module", "libm.so.6"}, dir.path());
  EXPECT_EQ(copy.exit_status, 1);
  EXPECT_NE(copy.err.find("./libm.so.6 is not an effect module"), std::string::npos) << copy.err;
}

}  // namespace
}  // namespace smeartrace::cli
