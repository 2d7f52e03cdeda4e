// smeartrace: the command line. Loads the effect module first, because the module's parameter
// table decides which control options exist, then parses the command line and runs a command.
// Every failure ends as one line on standard error and a non-zero exit status.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli_error.h"
#include "commands/commands.h"
#include "commands/option_suggestion.h"
#include "controls/controls.h"
#include "files/interrupt_cleanup.h"
#include "hosting/effect_module.h"
#include "images/output_depth.h"
#include "images/pixel_options.h"
#include "phase_timings.h"
#include "program_version.h"
#include "smeartrace_engine.h"
#include "terminal/debug_frame.h"
#include "standard_error.h"

namespace {

// Read by OutputDebugStringA on whichever thread the module writes from, and set only after a
// successful parse. Debug lines the module writes while it loads are therefore dropped.
std::atomic<bool> g_show_debug_output{false};

// The module's --module option has to be known before the parser can be built.
std::string PrescanModuleOption(int argc, char** argv) {
  // The last --module wins, in either the "--module PATH" or the "--module=PATH" form. Nothing
  // after "--" counts, and a trailing "--module" without a value is ignored. An empty result is
  // passed to FindModule as it is.
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") break;
    if (arg == "--module" && i + 1 < argc) {
      path = argv[++i];
    } else if (arg.rfind("--module=", 0) == 0) {
      path = arg.substr(9);
    }
  }
  return path;
}

// Help and the version work without a module.
bool AsksForHelp(int argc, char** argv) {
  // Looks anywhere before "--", including after the command word. A failed module load lets the
  // run go on only when this finds help or the version.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0 ||
        std::strcmp(argv[i], "--version") == 0) {
      return true;
    }
  }
  return false;
}

// The first argument that is neither an option nor the value of --module: the command.
std::string FirstWord(int argc, char** argv) {
  // Only --module is treated as taking a separate value here. An empty argument also yields an
  // empty word, which reads as no command.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--module") == 0) {
      ++i;
    } else if (argv[i][0] != '-') {
      return argv[i];
    }
  }
  return "";
}

// Returns the status so callers can end with a single return of this call.
int Fail(const std::string& message, int status) {
  smeartrace::cli::WriteStandardError("smeartrace: error: " + message + "\n");
  return status;
}

int Run(int argc, char** argv) {
  using namespace smeartrace::cli;
  // Set up before any file is touched.
  InstallInterruptCleanup();

  std::unique_ptr<EffectModule> module;
  std::string module_error;
  try {
    module = std::make_unique<EffectModule>(FindModule(PrescanModuleOption(argc, argv)));
  } catch (const CliError& e) {
    // Without a help or version flag a module is required, so the load error ends the run with its
    // own exit status. Otherwise the message is kept for the help footers and module stays null.
    if (!AsksForHelp(argc, argv)) return Fail(e.what(), e.exit_status());
    module_error = e.what();
  }

  CLI::App app("Renders images through the Smeartrace effect module, loading and driving it as a "
               "compositing host does.",
               "smeartrace");
  // Exactly one command is needed: none, or two, is a parse error handled below.
  app.require_subcommand(1);
  app.set_version_flag("--version", smeartrace::cli::kProgramVersion);
  std::string module_path;
  bool quiet = false, verbose = false;
  app.add_option("--module", module_path,
                 "Effect module to load (default: $SMEARTRACE_MODULE, else the one built or installed with "
                 "this program)");
  app.add_flag("-q,--quiet", quiet, "No progress bar and no report");
  app.add_flag("--verbose", verbose, "Print the module's debug output on standard error (no progress bar)");
  // The top-level help names the load failure, since the render options it would list come from
  // the module.
  if (!module_error.empty()) app.footer("Control options are not listed: " + module_error);

  RenderOptions options;
  CLI::App* render = app.add_subcommand("render", "Render an image file, or a frame sequence, through the effect");
  // Fallthrough hands options the command does not know to the top level, so --module, --quiet and
  // --verbose also work after the command word.
  render->fallthrough();
  render->add_option("INPUT", options.input, "Input image (PNG, TIFF, EXR, DPX or JPEG), or a frame pattern such as in/f.%04d.png")
      ->required();
  render->add_option("-o,--output", options.output, "Output image; its extension picks the format")->required();
  render->add_option("--path", options.path,
                     "Mask path: SVG path data such as \"M 10 10 C 40 0 80 60 120 40\", an .svg file or a "
                     ".json vertex list; in a sequence, a frame pattern such as mask.%04d.json names one per frame")
      ->required();
  render->add_option("--path-id", options.path_id, "With an .svg file: the id of the path to use (default: the first)");
  render->add_option("--downsample", options.downsample,
                     "The host's downsample factor NUM/DEN; it scales the blur length as a host's preview "
                     "resolution would")
      ->capture_default_str();
  render->add_option("--frames", options.frames,
                     "Frames to render, such as 1-240, 1-10, 20, 1001-1100x4 (every 4th) or -5-5: OUTPUT (and "
                     "INPUT, unless it is one still image that every frame reads) is then a pattern with %04d "
                     "(or %d, # for four digits, @ for one, $F4) for the frame number; without it an INPUT "
                     "pattern renders the frames its files name, first to last. Controls then also take keys "
                     "VALUE@FRAME, such as 0@1,100@24 (linear between keys, held outside them; switches step, "
                     "as in --reverse=off@1,on@12)");
  // ShareCores treats a zero count as one to choose from the core count and the number of frames.
  render->add_option("-j,--jobs", options.jobs,
                     "Frames rendered at once (default: one per core for a sequence, shared with --threads)")
      ->check(CLI::Range(1, 1024));
  render->add_option("--threads", options.threads,
                     "Engine threads per frame (default: the cores left to each frame by --jobs)")
      ->check(CLI::Range(1, smeartrace::kMostEngineThreads));
  std::string engine_phases;
  // Each phase name is followed by ", ", so the help reads "reading, ..., writing".
  for (const char* name : smeartrace::kPhaseNames) engine_phases += std::string(name) + ", ";
  render->add_flag("--timings", options.timings,
                   "Print the time of each phase (reading, " + engine_phases + "writing) per frame");
  // Kept as words for the membership checks, and turned into booleans of RenderOptions only after
  // parsing.
  std::string on_error = "stop", log_format = "text";
  render->add_option("--on-error", on_error,
                     "A frame that fails: stop (the run ends with it) or skip (it is reported, the other frames "
                     "are rendered, and the run ends with exit status 3)")
      ->capture_default_str()->check(CLI::IsMember({"stop", "skip"}));
  render->add_option("--log-format", log_format,
                     "The lines per written frame when standard error is not a terminal: text, or json (one JSON "
                     "object per line, for farm log parsers)")
      ->capture_default_str()->check(CLI::IsMember({"text", "json"}));
  render->add_option("--png-compression", options.png_compression,
                     "PNG output: fast (default; lossless, larger files) or smallest (slower)")
      ->check(CLI::IsMember({"fast", "smallest"}));
  AddPixelOptions(*render, options.pixels);
  render->add_option("--field-preview", options.field_preview,
                     "Also write a picture of the direction field: hue for the smear's direction, brightness "
                     "for its reach");
  // Limits on the work one render takes on (see resource_limits.h for the defaults' reasons).
  render->add_option("--max-pixels", options.limits.max_pixels, "Refuse an input image with more pixels than this")
      ->capture_default_str()->check(CLI::PositiveNumber);
  render->add_option("--max-path-vertices", options.limits.max_path_vertices,
                     "Refuse a path with more vertices than this")
      ->capture_default_str()->check(CLI::PositiveNumber);
  // Render's help notes the options it falls through to, or why its control options are absent.
  render->footer(module_error.empty() ? "Also: --module, --quiet and --verbose (see smeartrace --help)."
                                      : "Control options are not listed: " + module_error);
  std::optional<ControlOptions> controls;
  // Control options exist only when the module loaded. ControlOptions adds them to render from the
  // module's parameter table.
  if (module) controls.emplace(module->params(), *render);

  std::string demo_dir = "out/demo";
  CLI::App* demo = app.add_subcommand(
      "demo", "Render the built-in picture and path at settings that show the effect, and at the default controls");
  demo->fallthrough();
  demo->add_option("-o,--output", demo_dir, "Directory for before.png, after.png, defaults.png and field.png")
      ->capture_default_str();

  CLI::App* info = app.add_subcommand(
      "info", "Show the module's registration, parameters, property list and about message");
  info->fallthrough();

  // A plain flag's keys may follow it without "=" (--reverse off@1,on@4).
  std::vector<std::string> args(argv + 1, argv + argc);
  // Without a module there are no switch controls, and the arguments go to the parser unchanged.
  if (controls) args = controls->JoinSwitchValues(args);
  try {
    app.parse(std::vector<std::string>(args.rbegin(), args.rend()));  // CLI11 takes them last first
  } catch (const CLI::ParseError& e) {
    // Exit code 0 marks help or the version: app.exit prints it, and the run ends with that code.
    if (e.get_exit_code() == 0) return app.exit(e);
    // The deepest command that was reached supplies the help hint and the list of known options.
    CLI::App* where = render->parsed() ? render : demo->parsed() ? demo : info->parsed() ? info : &app;
    if (where == &app) {
      // A failure at the top level with a bare word present means that word is no command.
      if (const std::string word = FirstWord(argc, argv); !word.empty()) {
        return Fail("unknown command \"" + word + "\" (use render, demo or info)", kExitUsage);
      }
    }
    const std::string hint = where == &app ? "smeartrace --help" : "smeartrace " + where->get_name() + " --help";
    const std::vector<std::string> known = LongOptionNames(*where);
    // An unknown long option is reported with the nearest known name, when NearestOption settles
    // on exactly one.
    if (const auto unknown = FirstUnknownOption(args, known)) {
      const auto nearest = NearestOption(*unknown, known);
      return Fail("unknown option " + *unknown + (nearest ? ", did you mean " + *nearest + "?" : "") + " (see " + hint + ")",
                  kExitUsage);
    }
    std::string fix;
    // Otherwise CLI11's own message is kept. A hint is added when --path was given unquoted path
    // data, or when -d/--depth got a value outside OutputDepthNames that is near one of them.
    if (const auto data = UnquotedPathData(args, known)) {
      fix = "; quote the path data as one argument: --path \"" + *data + "\"";
    } else if (const auto depth = OptionValue(args, {"-d", "--depth"})) {
      const std::vector<std::string>& names = OutputDepthNames();
      const auto nearest = NearestDepthName(*depth);
      if (std::find(names.begin(), names.end(), *depth) == names.end() && nearest) {
        fix = "; did you mean -d " + *nearest + "?";
      }
    }
    return Fail(std::string(e.what()) + fix + " (see " + hint + ")", kExitUsage);
  }
  // From here on, the module's debug lines reach standard error when --verbose was given.
  g_show_debug_output = verbose;
  options.quiet = quiet;
  options.verbose = verbose;
  options.skip_failed_frames = on_error == "skip";
  options.json_log = log_format == "json";

  // module and controls are set in every branch here. A failed load without a help flag returned
  // above, and help or the version returned from the parse.
  if (render->parsed()) {
    RunRender(*module, controls->Timeline(EffectModule::kPathId), options);
  } else if (demo->parsed()) {
    RunDemo(*module, demo_dir, quiet || verbose);
  } else if (info->parsed()) {
    RunInfo(*module);
  }
  // Commands report failure by throwing; main turns each exception into one line and a status.
  return kExitOk;
}

}  // namespace

// The module writes its debug lines through a function of this name when the loading process
// offers one (the build exports it from this program). Shown with --verbose.
extern "C" __attribute__((visibility("default"))) void OutputDebugStringA(const char* text) {
  // Without --verbose, every debug line is dropped.
  if (!g_show_debug_output || !text) return;
  const std::optional<int> frame = smeartrace::cli::t_debug_frame;
  // Outside a frame render, or for a single image, whose debug frame is unset, the text passes
  // through unchanged in whatever pieces the module writes.
  if (!frame) {
    smeartrace::cli::WriteStandardError(text);
    return;
  }
  // The module writes a line in pieces: each thread gathers its own and writes whole lines, each
  // after its frame number, so lines of frames rendering at once do not mix.
  thread_local std::string pending;
  // Pieces gather until a newline: "abc" then "def\nxy" in frame 7 writes "frame 7: abcdef\n" and
  // keeps "xy" for a later call.
  pending += text;
  std::string lines;
  for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
    lines += "frame " + std::to_string(*frame) + ": " + pending.substr(0, end + 1);
  }
  // The complete lines of this call go out in one write, so each stays whole.
  if (!lines.empty()) smeartrace::cli::WriteStandardError(lines);
}

int main(int argc, char** argv) {
  // bad_alloc must be caught before std::exception, which it derives from, to get its own message.
  // Anything else a command throws ends as an unexpected failure.
  try {
    return Run(argc, argv);
  } catch (const smeartrace::cli::CliError& e) {
    return Fail(e.what(), e.exit_status());
  } catch (const smeartrace::preview::ImageSizeError& e) {
    return Fail(e.what(), smeartrace::cli::kExitFailure);
  } catch (const std::bad_alloc&) {
    return Fail("out of memory", smeartrace::cli::kExitFailure);
  } catch (const std::exception& e) {
    return Fail(std::string("unexpected failure: ") + e.what(), smeartrace::cli::kExitFailure);
  }
}
