// The control options of `smeartrace render`, made from the built module's declared table, parsed
// from a test's arguments as the command line parses them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "controls/controls.h"
#include "hosting/effect_module.h"

namespace smeartrace::cli::testing {

// The built module, loaded once for the test program.
const EffectModule& BuiltModule();

// What went wrong, as the command line reports it: the message and the exit status (empty and
// 0 when parsing and `read` succeed).
struct ParseFailure {
  std::string error;
  int status = 0;
};

// Parses `args` into the control options, then hands them to `read` (to take their values or
// their timeline).
ParseFailure ParseControlArgs(std::vector<std::string> args, const std::function<void(ControlOptions&)>& read);

}  // namespace smeartrace::cli::testing
