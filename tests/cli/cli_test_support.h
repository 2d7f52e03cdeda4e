// Helpers for the renderer's tests: a scratch directory per test, running the built program,
// and image files written and read with OpenImageIO directly (not through the renderer's own
// reader), so a fault in the renderer's file handling cannot hide itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace::cli::testing {

// A fresh directory, removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // Names of the entries, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path path_;
};

struct CliRun {
  int exit_status = -1;
  std::string out;
  std::string err;
};

// Runs the built smeartrace with `args`, in `working_dir`, standard output and error captured
// (so standard error is not a terminal). `env` entries ("NAME=value") are added to the
// environment.
CliRun RunCli(const std::vector<std::string>& args, const std::filesystem::path& working_dir,
              const std::vector<std::string>& env = {});

// Runs the built smeartrace with `args` in `working_dir` on a pseudo-terminal, as a person at a
// terminal runs it: standard output and error both go to the terminal, whose whole output
// comes back in `out` (`err` stays empty).
CliRun RunCliInTerminal(const std::vector<std::string>& args, const std::filesystem::path& working_dir);

std::string CliPath();
std::string ModulePath();

// Pixels as files hold them: RGBA, one channel type per depth, straight colour.
struct RgbaPixels {
  PixelDepth depth = PixelDepth::kArgb8;
  int width = 0, height = 0, channels = 4;
  std::vector<unsigned char> bytes;  // width * height * channels channel values

  template <class T>
  T* data() { return reinterpret_cast<T*>(bytes.data()); }
  template <class T>
  const T* data() const { return reinterpret_cast<const T*>(bytes.data()); }
};

// Random values at every channel, alpha included (with some fully transparent pixels).
RgbaPixels RandomPixels(PixelDepth depth, int width, int height, unsigned seed, int channels = 4);

// Writes with OpenImageIO as stored: the unassociated-alpha hint, the channel type of `depth`
// (or `file_type`, an OpenImageIO type name, when given).
void WritePixels(const std::string& file, const RgbaPixels& pixels, const std::string& file_type = "",
                 bool associated_alpha = false);
// Reads every channel as stored (unassociated hint) in the channel type of `depth`.
RgbaPixels ReadPixels(const std::string& file, PixelDepth depth);

// The effect's controls in a test: the command-line options that set them and the engine
// settings they must arrive as, derived here the way a host's values reach the engine (floats
// narrowed to single precision; the blur length is 5 x downsample factor x Blur Amount; Taper
// is scaled by 0.1; Reverse is stored inverted).
struct TestControls {
  double blur_amount = 100, start_blur = 100, end_blur = 100, start_fall_off = 0, end_fall_off = 100;
  double smoothness = 0.5, taper = 10;
  int samples = 16;
  bool dynamic_sampling = true, reverse = false, bidirectional = false, ignore_alpha = false;
  int downsample_num = 1, downsample_den = 1;

  std::vector<std::string> Args() const;
  BlurSettings Settings() const;
};

// RGBA (alpha opaque when the pixels have no alpha) to the engine's packed ARGB layout.
std::vector<unsigned char> ToArgb(const RgbaPixels& pixels);

}  // namespace smeartrace::cli::testing
