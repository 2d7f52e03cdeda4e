// The renderer's three commands: render image files, render the built-in demo, and report what
// the module declares.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "controls/control_timeline.h"
#include "hosting/effect_module.h"
#include "images/pixel_options.h"
#include "resource_limits.h"

namespace smeartrace::cli {

struct RenderOptions {
  std::string input;
  std::string output;
  std::string path;
  std::optional<std::string> path_id;
  std::optional<std::string> frames;
  std::optional<std::string> field_preview;
  std::string downsample = "1/1";
  unsigned jobs = 0;     // frames at once; 0: shared out from the cores
  unsigned threads = 0;  // engine threads per frame; 0: shared out from the cores
  bool timings = false;
  std::string png_compression = "fast";
  bool quiet = false;
  bool verbose = false;           // the module's debug output: no bar, a plain line per frame
  bool skip_failed_frames = false;  // --on-error skip
  bool json_log = false;            // --log-format json
  ResourceLimits limits;
  PixelOptions pixels;
};

// `controls` gives the full parameter array with the user's control values at each frame.
void RunRender(const EffectModule& module, const ControlTimeline& controls, const RenderOptions& options);

// Writes before.png, after.png (the demo's controls), defaults.png (the default controls) and
// field.png into `directory`, creating it if needed.
void RunDemo(const EffectModule& module, const std::string& directory, bool quiet);

// Prints the registration values, the global set-up values, the parameter table, the decoded
// property list and the about message to standard output.
void RunInfo(const EffectModule& module);

// How the cores are shared between frames at once (jobs) and engine threads per frame: what the
// user set is kept, and what is left open is chosen so that jobs x threads fills the cores without
// going beyond them.
struct CoreShare {
  unsigned jobs;
  unsigned threads;
};
CoreShare ShareCores(unsigned jobs, unsigned threads, size_t frames, unsigned cores);

// "NUM/DEN" with positive integers. Throws a usage CliError.
PF_RationalScale ParseDownsample(const std::string& text);

}  // namespace smeartrace::cli
