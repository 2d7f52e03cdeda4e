// Running the program goes through the shell (with every argument single-quoted) so that
// standard output and error land in files of the scratch directory.
#include "cli_test_support.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <OpenImageIO/imageio.h>

namespace smeartrace::cli::testing {
namespace fs = std::filesystem;
namespace {

// Wraps `s` in single quotes for the shell and turns each embedded quote into '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'. Every word RunCli hands to std::system passes through
// here, so the shell neither splits nor expands any argument.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, not an error.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Any depth other than 8- or 16-bit maps to FLOAT. This choice must stay in step with
// ChannelBytes, which gives the byte size for the same three cases.
OIIO::TypeDesc TypeOf(PixelDepth depth) {
  return depth == PixelDepth::kArgb8 ? OIIO::TypeDesc::UINT8
         : depth == PixelDepth::kArgb16 ? OIIO::TypeDesc::UINT16
                                        : OIIO::TypeDesc::FLOAT;
}

// 1, 2 or 4 bytes per channel value, matching the types TypeOf picks.
size_t ChannelBytes(PixelDepth depth) { return depth == PixelDepth::kArgb8 ? 1 : depth == PixelDepth::kArgb16 ? 2 : 4; }

}  // namespace

// mkdtemp rewrites the trailing XXXXXX in place, so the pattern buffer becomes the name of the
// created directory. On failure it throws before path_ is set.
ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "smeartrace-cli-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// The error is swallowed because a destructor must not throw, so a directory that cannot be
// removed is left behind.
ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// Lists only the directory's direct entries, not their contents. Sorting gives tests a fixed order
// to compare against, whatever order the directory returns.
std::vector<std::string> ScratchDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Both paths come from macros defined at build time.
std::string CliPath() { return SMEARTRACE_TEST_CLI; }
std::string ModulePath() { return SMEARTRACE_TEST_MODULE; }

CliRun RunCli(const std::vector<std::string>& args, const fs::path& working_dir, const std::vector<std::string>& env) {
  // Captured output goes beside the working directory, never into it, so tests can list it.
  static int counter = 0;
  // The capture name joins the process id with a per-call counter, so successive runs, and test
  // processes running side by side, never share capture files.
  const fs::path capture = fs::temp_directory_path() / ("smeartrace-cli-run-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(counter++));
  // The redirections at the end belong to the program's command only. If cd fails, && skips the
  // program, no capture files are written, and out and err come back empty with the nonzero status
  // of cd.
  std::string command = "cd " + Quote(working_dir.string()) + " && env";
  for (const std::string& e : env) command += " " + Quote(e);
  command += " " + Quote(CliPath());
  for (const std::string& a : args) command += " " + Quote(a);
  // Standard input comes from /dev/null, so the program never waits for input and never finds a
  // terminal there.
  command += " >" + Quote(capture.string() + ".out") + " 2>" + Quote(capture.string() + ".err") + " </dev/null";
  const int status = std::system(command.c_str());
  CliRun run;
  // std::system returns a wait status. A program ended by a signal is reported as -1. A failure of
  // env to start the program passes through as env's own exit status.
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Slurp(capture.string() + ".out");
  run.err = Slurp(capture.string() + ".err");
  // The capture files are deleted once read, so runs do not pile files up in the temporary
  // directory.
  fs::remove(capture.string() + ".out");
  fs::remove(capture.string() + ".err");
  return run;
}

CliRun RunCliInTerminal(const std::vector<std::string>& args, const fs::path& working_dir) {
  std::vector<std::string> argv_text = {CliPath()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into argv_text's strings. The forked child has its own copy of this memory, so the
  // pointers stay valid for execv.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  int terminal = -1;
  // forkpty gives the child a new pseudo-terminal as its standard input, output and error. The
  // parent receives the master end in `terminal`.
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) throw std::runtime_error("forkpty failed");
  if (child == 0) {
    // If chdir or execv fails, the child reaches _exit(127). _exit skips the exit handlers and
    // stdio buffers that fork copied from the test process.
    if (::chdir(working_dir.c_str()) == 0) ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  CliRun run;
  char buffer[4096];
  // Everything the child writes to either stream arrives here in the order the terminal received
  // it. With the terminal's default settings, newlines arrive as CR LF.
  for (;;) {
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n > 0) {
      run.out.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // the child closed the terminal (EIO on Linux)
    }
  }
  ::close(terminal);
  // The child is reaped only after its output is drained. Waiting first could leave a child
  // blocked on a full terminal buffer.
  int status = 0;
  ::waitpid(child, &status, 0);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Deterministic per seed: mt19937 fills width*height*channels values in order. Only a 4-channel
// image has alpha, at index 3 of each pixel, and about one alpha in seven is zeroed. The 1-in-7
// draw is made only for alpha values, so changing the channel count changes the whole sequence.
// For example, a 2x2 RGBA 16-bit image holds 16 values in 32 bytes.
RgbaPixels RandomPixels(PixelDepth depth, int width, int height, unsigned seed, int channels) {
  RgbaPixels p;
  p.depth = depth;
  p.width = width;
  p.height = height;
  p.channels = channels;
  const size_t count = static_cast<size_t>(width) * height * channels;
  p.bytes.resize(count * ChannelBytes(depth));
  std::mt19937 rng(seed);
  for (size_t i = 0; i < count; ++i) {
    const bool alpha = channels == 4 && i % 4 == 3;
    const bool transparent = alpha && rng() % 7 == 0;  // some fully transparent pixels
    switch (depth) {
      // Integer depths keep the low bits of a 32-bit draw, which covers their full range.
      case PixelDepth::kArgb8: p.data<uint8_t>()[i] = transparent ? 0 : static_cast<uint8_t>(rng()); break;
      case PixelDepth::kArgb16: p.data<uint16_t>()[i] = transparent ? 0 : static_cast<uint16_t>(rng()); break;
      case PixelDepth::kArgbFloat:
        // Colour values are drawn from [-0.25, 1.5) and alpha from [0, 1.5), so float images
        // include values outside 0 to 1.
        p.data<float>()[i] = transparent ? 0.0f : std::uniform_real_distribution<float>(alpha ? 0.0f : -0.25f, 1.5f)(rng);
        break;
    }
  }
  return p;
}

void WritePixels(const std::string& file, const RgbaPixels& pixels, const std::string& file_type, bool associated_alpha) {
  // OpenImageIO picks the writer from the file name's extension.
  auto out = OIIO::ImageOutput::create(file);
  if (!out) throw std::runtime_error("no writer for " + file);
  OIIO::ImageSpec spec(pixels.width, pixels.height, pixels.channels,
                       file_type.empty() ? TypeOf(pixels.depth) : OIIO::TypeDesc(file_type));
  // Without this hint the colour would be read as premultiplied; with it, the colour is stored as
  // straight.
  if (!associated_alpha) spec.attribute("oiio:UnassociatedAlpha", 1);
  if (file_type == "half") spec.attribute("tiff:half", 1);  // TIFF files are written in float otherwise
  // Pixels are always handed over in TypeOf(depth), and OpenImageIO converts them when the file's
  // type differs. A failure in open, write or close throws with the writer's message.
  if (!out->open(file, spec) || !out->write_image(TypeOf(pixels.depth), pixels.bytes.data()) || !out->close()) {
    throw std::runtime_error("cannot write " + file + ": " + out->geterror());
  }
}

// The unassociated hint makes the reader return straight colour, so values compare with what
// WritePixels stored. Size and channel count come from the file. Values are converted to `depth`,
// which need not be the file's stored type.
RgbaPixels ReadPixels(const std::string& file, PixelDepth depth) {
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(file, &config);
  if (!in) throw std::runtime_error("cannot open " + file + ": " + OIIO::geterror());
  RgbaPixels p;
  p.depth = depth;
  p.width = in->spec().width;
  p.height = in->spec().height;
  p.channels = in->spec().nchannels;
  p.bytes.resize(static_cast<size_t>(p.width) * p.height * p.channels * ChannelBytes(depth));
  if (!in->read_image(0, 0, 0, p.channels, TypeOf(depth), p.bytes.data())) {
    throw std::runtime_error("cannot read " + file + ": " + in->geterror());
  }
  return p;
}

std::vector<std::string> TestControls::Args() const {
  // 17 significant digits round-trip a double, so the program parses exactly the value that
  // Settings() narrows. For example, 0.1 becomes 0.10000000000000001.
  auto number = [](double v) {
    std::ostringstream text;
    text.precision(17);
    text << v;
    return text.str();
  };
  // Every numeric control is passed even at its default. Dynamic sampling is always given as on or
  // off. The other switches are added only when they are true.
  std::vector<std::string> args = {
      "--blur-amount=" + number(blur_amount),     "--start-blur=" + number(start_blur),
      "--end-blur=" + number(end_blur),           "--start-fall-off=" + number(start_fall_off),
      "--end-fall-off=" + number(end_fall_off),   "--smoothness=" + number(smoothness),
      "--taper=" + number(taper),                 "--samples=" + std::to_string(samples),
      std::string("--dynamic-sampling=") + (dynamic_sampling ? "on" : "off"),
      "--downsample=" + std::to_string(downsample_num) + "/" + std::to_string(downsample_den)};
  if (reverse) args.push_back("--reverse");
  if (bidirectional) args.push_back("--bidirectional");
  if (ignore_alpha) args.push_back("--ignore-alpha");
  return args;
}

BlurSettings TestControls::Settings() const {
  BlurSettings s;
  s.samples = samples;
  // Worked example: downsample 1/2 and Blur Amount 100 give factor 2.5 and amount 250. Taper 10
  // becomes 1.0.
  const float factor = (static_cast<float>(downsample_num) / static_cast<float>(downsample_den)) * 5.0f;
  s.amount = factor * static_cast<float>(blur_amount);
  s.taper = static_cast<float>(taper) * 0.1f;
  s.start_blur = static_cast<float>(start_blur);
  s.end_blur = static_cast<float>(end_blur);
  s.start_fall_off = static_cast<float>(start_fall_off);
  s.end_fall_off = static_cast<float>(end_fall_off);
  s.bidirectional = bidirectional;
  s.not_reversed = !reverse;
  s.dynamic_sampling = dynamic_sampling;
  s.smoothness = static_cast<float>(smoothness);
  s.ignore_alpha = ignore_alpha;
  return s;
}

// The output holds four channels per pixel, alpha first and then RGB. When the pixels have no
// alpha, the opaque value is 255 at 8 bits, two 0xFF bytes (65535) at 16 bits, and 1.0f for float.
std::vector<unsigned char> ToArgb(const RgbaPixels& p) {
  const size_t cb = ChannelBytes(p.depth);
  std::vector<unsigned char> argb(static_cast<size_t>(p.width) * p.height * 4 * cb);
  std::vector<unsigned char> opaque(cb);
  if (p.depth == PixelDepth::kArgb8) opaque.assign(1, 255);
  if (p.depth == PixelDepth::kArgb16) opaque.assign(2, 255);
  if (p.depth == PixelDepth::kArgbFloat) {
    const float one = 1.0f;
    std::memcpy(opaque.data(), &one, 4);
  }
  for (size_t i = 0; i < static_cast<size_t>(p.width) * p.height; ++i) {
    const unsigned char* src = p.bytes.data() + i * p.channels * cb;
    unsigned char* dst = argb.data() + i * 4 * cb;
    // For each pixel, alpha (channel 3) or the opaque value is copied first, then the first three
    // channels, so an 8-bit R G B A becomes A R G B.
    std::memcpy(dst, p.channels == 4 ? src + 3 * cb : opaque.data(), cb);
    std::memcpy(dst + cb, src, 3 * cb);
  }
  return argb;
}

}  // namespace smeartrace::cli::testing
