// Checks of the bundle against hosts as they are run: colour under zero alpha (the halo case),
// abort at every report and progress, hosts that leave out optional suites, host threads with
// flush-to-zero set, and concurrent renders of different frames and settings. Written once as
// plain functions, so that the native tests and the Windows program under Wine run the same ones.
#pragma once

#include <string>
#include <vector>

#include "host_values.h"

namespace smeartrace::ofx_host {

struct CheckResult {
  std::string name;
  bool ok = false;
  std::string why;  // what differed, when not ok
};

// Each group loads the bundle at `bundle` in hosts of its own and compares with the module's
// render through `module_main`.
std::vector<CheckResult> HiddenColourChecks(const std::string& bundle, EffectMainProc module_main);
std::vector<CheckResult> AbortAndProgressChecks(const std::string& bundle, EffectMainProc module_main);
std::vector<CheckResult> MissingSuiteChecks(const std::string& bundle, EffectMainProc module_main);
std::vector<CheckResult> FloatStateChecks(const std::string& bundle, EffectMainProc module_main);
std::vector<CheckResult> ConcurrentRenderChecks(const std::string& bundle, EffectMainProc module_main);

}  // namespace smeartrace::ofx_host
