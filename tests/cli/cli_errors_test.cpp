// Every way a render can be asked wrongly: one clear line on standard error, a non-zero exit
// status, no crash, and no output file, not even a partial one.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace smeartrace::cli {
namespace {

using namespace testing;
namespace fs = std::filesystem;

struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  // Exit status expected: 1 where reading, loading or writing fails, 2 where the command line
  // itself is refused.
  int status;
  std::string message;  // what the one line must say, after "smeartrace: error: "
};
// gtest calls PrintTo to show a parameter, so failures name the case instead of dumping the
// struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// A PNG whose header claims `width` x `height` pixels and whose pixel data is one byte: only a
// reader that allocates before checking the size would run out of memory on it.
std::string PngHeaderOnly(uint32_t width, uint32_t height) {
  // The CRC-32 that PNG uses, computed bit by bit with the reflected polynomial over a chunk's
  // type and data.
  const auto crc32 = [](const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      crc ^= b;
      // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
      // is XORed in only then, with no branch.
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  // PNG stores lengths and sizes big-endian, most significant byte first.
  const auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  // IHDR: size, 8 bits per channel, RGBA (colour type 6), deflate, no filter, no interlace.
  const std::string ihdr = "IHDR" + be32(width) + be32(height) + std::string{8, 6, 0, 0, 0};
  // IDAT: a zlib stream holding one stored byte.
  const std::string idat = std::string("IDAT\x78\x01\x01\x01\x00\xfe\xff\x00\x00\x01\x00\x01", 16);
  // Each chunk is length, type, data, then CRC; the lengths 13 and 12 count only the data after
  // the type name, and IEND has no data, hence length 0.
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc32(ihdr)) + be32(12) + idat +
         be32(crc32(idat)) + be32(0) + "IEND" + be32(crc32("IEND"));
}

// The scratch directory holds in.png (8 x 8), cut.png (a damaged PNG), huge.png (a header
// claiming 60000 x 60000 pixels), photo.bmp, a folder named folder.png, nopath.svg (an SVG
// whose only path is under <defs>) and bad.json (a vertex without "y").
void Populate(const ScratchDir& dir) {
  // 8 x 8 is 64 pixels, the figure the pixel-limit cases test against.
  WritePixels(dir / "in.png", RandomPixels(PixelDepth::kArgb8, 8, 8, 1));
  std::ifstream in(dir / "in.png", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // A PNG ends in its 12-byte IEND chunk, so dropping the last 20 bytes also cuts into the chunk
  // before it.
  std::ofstream(dir / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() - 20);
  // 60000 x 60000 is 3600000000 pixels, far over the default limit of 40000000 that the matching
  // case names.
  std::ofstream(dir / "huge.png", std::ios::binary) << PngHeaderOnly(60000, 60000);
  WritePixels(dir / "photo.bmp", RandomPixels(PixelDepth::kArgb8, 8, 8, 1, 3));
  // A directory with an image's name, used as an input, a path file and an output in the cases
  // below.
  fs::create_directory(dir.path() / "folder.png");
  // The file's only path is under <defs> and nothing has an id, which the missing-path and
  // unknown-id cases rely on.
  std::ofstream(dir / "nopath.svg") << "<svg xmlns='http://www.w3.org/2000/svg'><defs><path d='M 0 0 L 4 4'/></defs>"
                                       "<text x='1' y='3'>no mask here</text></svg>";
  std::ofstream(dir / "bad.json") << R"({"vertices": [{"x": 1, "tan_in_x": 0, "tan_in_y": 0, "tan_out_x": 0, "tan_out_y": 0}]})";
}

// Every case built here uses "M 0 0 L 7 7", a path of two vertices, the count the vertex-limit
// cases test against.
std::vector<std::string> Render(std::vector<std::string> extra, const std::string& input = "in.png",
                                const std::string& output = "out.png") {
  std::vector<std::string> args = {"render", input, "-o", output, "--path", "M 0 0 L 7 7"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Messages are matched as substrings, so a short one such as "--taper" only pins the option named.
// Columns in path-data errors count characters from 1: in "M 0 0 L 5 5 Q 1" the Q is the 13th, and
// in "M 0 0 L 5 5 L 7,x" the x is the 17th. Pixel limits compare width times height: 8 x 8 = 64
// exceeds 63.
const ErrorCase kCases[] = {
    // Input files
    {"MissingInput", Render({}, "missing.png"), 1, "cannot read missing.png: no such file"},
    {"InputIsADirectory", Render({}, "folder.png"), 1, "cannot read folder.png: it is a directory"},
    {"DamagedInput", Render({}, "cut.png"), 1, "cannot read cut.png: "},
    {"UnsupportedInputFormat", Render({}, "photo.bmp"), 1, "unsupported image format \"bmp\" in photo.bmp"},
    // Limits on the work taken on
    {"ImageOverTheDefaultPixelLimit", Render({}, "huge.png"), 1,
     "huge.png is 60000 x 60000 pixels, more than the limit of 40000000 (raise it with --max-pixels)"},
    {"ImageOverASetPixelLimit", Render({"--max-pixels", "63"}), 1,
     "in.png is 8 x 8 pixels, more than the limit of 63 (raise it with --max-pixels)"},
    {"PathOverASetVertexLimit", Render({"--max-path-vertices", "1"}), 1,
     "the path has 2 vertices, more than the limit of 1 (raise it with --max-path-vertices)"},
    {"ZeroPixelLimit", Render({"--max-pixels", "0"}), 2, "--max-pixels"},
    {"NegativeVertexLimit", Render({"--max-path-vertices=-4"}), 2, "--max-path-vertices"},
    // Paths
    {"BadPathSyntax", {"render", "in.png", "-o", "out.png", "--path", "M 0 0 L 5 5 Q 1"}, 1,
     "bad path data at column 13: \"Q 1\""},
    {"PathWithNoSegment", {"render", "in.png", "-o", "out.png", "--path", "M 3 3"}, 1, "the path has no segment"},
    {"EmptyPath", {"render", "in.png", "-o", "out.png", "--path", ""}, 1, "the path has no segment"},
    {"SvgWithoutPath", {"render", "in.png", "-o", "out.png", "--path", "nopath.svg"}, 1, "nopath.svg has no <path> element"},
    {"MissingPathFile", {"render", "in.png", "-o", "out.png", "--path", "gone.json"}, 1, "cannot read path file gone.json"},
    {"MistypedPathFile", {"render", "in.png", "-o", "out.png", "--path", "masks.sv"}, 1,
     "cannot read path file masks.sv: no such file"},
    {"PathIsAFolder", {"render", "in.png", "-o", "out.png", "--path", "folder.png"}, 1,
     "cannot read path file folder.png: it is a directory"},
    {"PathIsADevice", {"render", "in.png", "-o", "out.png", "--path", "/dev/null"}, 1,
     "cannot read path file /dev/null: it is a device, not a file"},
    // The one-line check below also holds the image's bytes off the terminal.
    {"PathIsAnImage", {"render", "in.png", "-o", "out.png", "--path", "in.png"}, 1,
     "in.png: not a path file (it reads as a PNG image)"},
    {"JsonVertexWithoutY", {"render", "in.png", "-o", "out.png", "--path", "bad.json"}, 1, "bad.json: vertex 0 has no \"y\""},
    {"PathIdWithoutSvg", Render({"--path-id", "x"}), 2, "--path-id needs --path to name an .svg file"},
    {"UnknownPathId", {"render", "in.png", "-o", "out.png", "--path", "nopath.svg", "--path-id", "swoosh"}, 1,
     "nopath.svg has no element with id \"swoosh\" (its paths and shapes have no ids)"},
    {"BadNumberInPathData", {"render", "in.png", "-o", "out.png", "--path", "M 0 0 L 5 5 L 7,x"}, 1,
     "bad path data at column 17: \"x\""},
    // The shell split the path data into words: the first went to --path, the rest were left over.
    {"UnquotedPathData", {"render", "in.png", "-o", "out.png", "--path", "M", "0", "0", "L", "100", "100"}, 2,
     "quote the path data as one argument: --path \"M 0 0 L 100 100\" (see smeartrace render --help)"},
    {"UnquotedPathDataBeforeOptions", {"render", "in.png", "--path", "M", "0,0", "L", "-5.5", "7", "-q", "-o", "out.png"}, 2,
     "quote the path data as one argument: --path \"M 0,0 L -5.5 7\""},
    // Options and values
    {"UnknownOption", Render({"--blur", "3"}), 2, "unknown option --blur, did you mean --blur-amount? (see smeartrace render --help)"},
    {"UnknownOptionWithValue", Render({"--smothness=0.3"}), 2, "unknown option --smothness, did you mean --smoothness?"},
    {"UnknownOptionNearNothing", Render({"--colour", "red"}), 2, "unknown option --colour (see smeartrace render --help)"},
    {"UnknownCommand", {"paint"}, 2, "unknown command \"paint\" (use render, demo or info)"},
    {"NoCommand", {}, 2, "A subcommand is required"},
    {"MissingOutput", {"render", "in.png", "--path", "M 0 0 L 1 1"}, 2, "--output is required"},
    {"MissingPath", {"render", "in.png", "-o", "out.png"}, 2, "--path is required"},
    {"BlurAmountTooLarge", Render({"--blur-amount", "501"}), 2,
     "--blur-amount 501 is out of range: Blur Amount takes 0 to 500"},
    {"SmoothnessNegative", Render({"--smoothness=-0.1"}), 2, "--smoothness -0.1 is out of range: Smoothness takes 0 to 1"},
    {"SamplesTooFew", Render({"--samples", "2"}), 2, "--samples 2 is out of range: Samples takes 4 to 64"},
    {"NotANumber", Render({"--taper", "lots"}), 2, "--taper"},
    {"BadSwitch", Render({"--dynamic-sampling", "sometimes"}), 2, "Dynamic Sampling takes on or off"},
    {"BadDownsample", Render({"--downsample", "2"}), 2, "bad --downsample \"2\""},
    {"ZeroDownsample", Render({"--downsample", "1/0"}), 2, "bad --downsample \"1/0\""},
    {"BadFrames", Render({"--frames", "5-1"}, "in%d.png", "out%d.png"), 2, "range runs backwards"},
    {"StillIntoAPattern", Render({}, "in.png", "out.%04d.png"), 2,
     "is one image: to animate over a still, name the frames with --frames"},
    {"StillFramesIntoOneFile", Render({"--frames", "1-2"}), 2, "--frames needs OUTPUT to be a frame pattern"},
    {"FramesIntoOneFile", Render({"--frames", "1-2"}, "in%d.png"), 2, "--frames needs OUTPUT to be a frame pattern"},
    {"BadFramePattern", Render({"--frames", "1"}, "in%s.png"), 2, "bad frame pattern \"in%s.png\""},
    {"NoFilesForThePattern", Render({}, "seq.%04d.png", "o.%04d.png"), 1, "no files match the frame pattern seq.%04d.png"},
    {"KeysForASingleImage", Render({"--blur-amount", "0@1,5@3"}), 2,
     "--blur-amount has keys VALUE@FRAME: they need a frame sequence"},
    {"PathPatternForASingleImage", {"render", "in.png", "-o", "out.png", "--path", "m.%04d.json"}, 2,
     "--path m.%04d.json is a frame pattern: it needs a frame sequence"},
    {"MalformedKeys", Render({"--start-blur", "0@1,5@"}), 2, "--start-blur 0@1,5@: \"5@\" is not a key"},
    {"OutputIsTheInput", Render({}, "in.png", "./in.png"), 2, "the output ./in.png is the input in.png"},
    {"FieldPreviewIsTheOutput", Render({"--field-preview", "out.png"}), 2,
     "--field-preview out.png is the output out.png"},
    {"ZeroThreads", Render({"--threads", "0"}), 2, "--threads: Value 0 not in range 1 to 256"},
    {"ZeroJobs", Render({"--jobs", "0"}), 2, "--jobs: Value 0 not in range 1 to 1024"},
    {"UnknownPngCompression", Render({"--png-compression", "medium"}), 2, "--png-compression: medium not in {fast,smallest}"},
    // Outputs
    {"UnsupportedOutputFormat", Render({}, "in.png", "out.bmp"), 1, "cannot write out.bmp: unsupported output format"},
    {"DepthThePngCannotHold", Render({"-d", "half"}), 2, "-d half cannot be written to out.png: that format holds uint8 or uint16"},
    {"DepthTheExrCannotHold", Render({"-d", "uint8"}, "in.png", "out.exr"), 2,
     "-d uint8 cannot be written to out.exr: that format holds half or float"},
    {"UnknownDepth", Render({"-d", "int7"}), 2, "--depth: int7 not in {uint8,uint16,half,float} (see"},
    {"DepthAsBits", Render({"--depth", "16"}), 2,
     "--depth: 16 not in {uint8,uint16,half,float}; did you mean -d uint16? (see smeartrace render --help)"},
    {"DepthAsNumpyName", Render({"-d", "float32"}, "in.png", "out.exr"), 2, "did you mean -d float?"},
    {"DepthJoined", Render({"--depth=f16"}, "in.png", "out.exr"), 2, "did you mean -d half?"},
    {"OutputUnderAFile", Render({}, "in.png", "in.png/out.png"), 1, "cannot write in.png/out.png: in.png is not a directory"},
    {"OutputIsADirectory", Render({}, "in.png", "folder.png"), 1, "cannot write folder.png: it is a directory"},
    {"FieldPreviewUnwritable", Render({"--field-preview", "in.png/f.png"}), 1, "cannot write in.png/f.png"},
    // The module
    {"ModuleMissing", Render({"--module", "/nonexistent/smeartrace.so"}), 1, "cannot load the effect module"},
    // A bare name is a file in the current folder, not a library for the loader to search for.
    {"ModuleNameIsAPath", Render({"--module", "libm.so.6"}), 1,
     "cannot load the effect module ./libm.so.6: ./libm.so.6: cannot open shared object file"},
    {"NotAModule", Render({"--module", "in.png"}), 1, "cannot load the effect module ./in.png"},
};

class CliErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CliErrors, OneLineNonZeroExitAndNoOutput) {
  const ErrorCase& c = GetParam();
  ScratchDir dir;
  Populate(dir);
  // Listing the folder before and after the run catches output files and temporary files alike.
  const std::vector<std::string> before = dir.Entries();

  const CliRun run = RunCli(c.args, dir.path());
  EXPECT_EQ(run.exit_status, c.status);
  EXPECT_EQ(run.err.rfind("smeartrace: error: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  // Counting newlines means a message with an embedded newline, or a second line, fails.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "exactly one line: " << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.Entries(), before) << "no output and no temporary file left behind";
}

// Each instance is named after its case; gtest needs these names unique and made of letters,
// digits and underscores, which the CamelCase names keep.
INSTANTIATE_TEST_SUITE_P(Cases, CliErrors, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CliErrors, ImagesAndPathsAtTheLimitsRender) {
  ScratchDir dir;
  Populate(dir);
  // The limits are inclusive: 64 pixels against --max-pixels 64 and 2 vertices against
  // --max-path-vertices 2 render, while 63 and 1 fail in the cases above.
  const CliRun run = RunCli(Render({"--max-pixels", "64", "--max-path-vertices", "2", "-q"}), dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir.path() / "out.png"));
}

TEST(CliErrors, AFailedRenderKeepsTheOldOutputWhole) {
  ScratchDir dir;
  Populate(dir);
  // A 5 x 5 image from its own seed, so any write by the failed run would change its bytes.
  WritePixels(dir / "out.png", RandomPixels(PixelDepth::kArgb8, 5, 5, 9));
  const RgbaPixels old = ReadPixels(dir / "out.png", PixelDepth::kArgb8);
  const CliRun run = RunCli(Render({}, "cut.png"), dir.path());
  EXPECT_EQ(run.exit_status, 1);
  // The failed render of cut.png must leave the earlier out.png byte for byte.
  EXPECT_EQ(ReadPixels(dir / "out.png", PixelDepth::kArgb8).bytes, old.bytes);
}

TEST(CliErrors, AFrameThatFailsIsNamedAndTheOthersStayWhole) {
  ScratchDir dir;
  Populate(dir);
  fs::copy_file(dir / "in.png", dir / "f1.png");
  fs::copy_file(dir / "cut.png", dir / "f2.png");
  // -j 1 renders one frame at a time: frame 1 from a good copy, frame 2 from the damaged one.
  const CliRun run =
      RunCli({"render", "f%d.png", "--frames", "1-2", "-o", "o%d.png", "--path", "M 0 0 L 7 7", "-j", "1", "-q"},
             dir.path());
  EXPECT_EQ(run.exit_status, 1);
  // The error names frame 2 and its input before the reader's own reason, which varies and is not
  // matched.
  EXPECT_EQ(run.err.rfind("smeartrace: error: frame 2: cannot read f2.png: ", 0), 0u) << run.err;
  // Frame 1's output survives whole even though frame 2 failed in the same run.
  EXPECT_EQ(ReadPixels(dir / "o1.png", PixelDepth::kArgb8).width, 8);
  // The failed frame leaves no file, not even a partial one.
  EXPECT_FALSE(fs::exists(dir.path() / "o2.png"));
}

}  // namespace
}  // namespace smeartrace::cli
