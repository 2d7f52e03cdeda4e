// The effect's controls as command-line options, made from the parameter table the module
// declares: option names, ranges and defaults all come from the module, never from a copy here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "control_table.h"  // OptionName
#include "controls/control_timeline.h"
#include "host_api.h"
#include "smeartrace_engine.h"

namespace smeartrace::cli {

// The engine's settings for a parameter array of the module's (indexed as declared) with the
// host's horizontal downsample factor: the module's own mapping, MakeBlurSettings, on these
// records. Throws when a control is missing from the array.
BlurSettings EngineSettings(const std::vector<PF_ParamDef>& params, PF_RationalScale downsample);

// Value ranges, defaults and the current value of one declared parameter, as text.
std::string DescribeRange(const PF_ParamDef& def);
std::string DescribeDefault(const PF_ParamDef& def);
const char* ParamTypeName(PF_ParamType type);

class ControlOptions {
 public:
  // Adds an option per slider and checkbox of `declared` to `command`: --NAME VALUE for sliders,
  // --NAME on|off for a checkbox that is on by default, a plain --NAME flag for one that is off.
  ControlOptions(const std::vector<PF_ParamDef>& declared, CLI::App& command);
  ~ControlOptions();

  // `args` (the command line after the program's name) with the value or keys that follow a
  // plain flag written into it ("--reverse off@1,on@4" as "--reverse=off@1,on@4"), where the
  // next word can only be meant so: on or off (any spelling the flag takes), or keys of them;
  // a plain on or off that names an existing file stays a file name.
  std::vector<std::string> JoinSwitchValues(const std::vector<std::string>& args) const;

  // The parameter array at every frame: the given values and keys, the defaults for the rest;
  // the path parameter gets `path_id`. A slider or checkbox takes one value or keys
  // VALUE@FRAME,VALUE@FRAME (see control_track.h). Throws a usage CliError naming the control
  // for malformed text, and its valid range for a value (or key) outside it.
  ControlTimeline Timeline(PF_PathID path_id) const;

  // The same for a single image: a usage CliError when a control has keys.
  std::vector<PF_ParamDef> Values(PF_PathID path_id) const;

 private:
  struct Option;
  std::vector<PF_ParamDef> declared_;
  std::vector<std::unique_ptr<Option>> options_;
};

}  // namespace smeartrace::cli
