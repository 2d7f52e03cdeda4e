// The shared host checks (host_checks.h) as native tests, one test per group, one expectation per
// check, so a failure names the check and what differed (SMEARTRACE_SHOW_CHECKS=1 lists them all).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "host_checks.h"
#include "module_under_test.h"

namespace smeartrace::ofx_host {
namespace {

void ExpectAll(const std::vector<CheckResult>& results) {
  ASSERT_FALSE(results.empty());
  for (const CheckResult& r : results) {
    EXPECT_TRUE(r.ok) << r.name << ": " << r.why;
    if (std::getenv("SMEARTRACE_SHOW_CHECKS")) std::printf("%s: %s\n", r.name.c_str(), r.ok ? "ok" : r.why.c_str());
  }
}

EffectMainProc ModuleMain() { return smeartrace::testing::Module().effect_main; }

TEST(OfxHostChecks, ColourUnderZeroAlpha) { ExpectAll(HiddenColourChecks(SMEARTRACE_OFX_BUNDLE, ModuleMain())); }
TEST(OfxHostChecks, AbortAndProgress) { ExpectAll(AbortAndProgressChecks(SMEARTRACE_OFX_BUNDLE, ModuleMain())); }
TEST(OfxHostChecks, MissingSuites) { ExpectAll(MissingSuiteChecks(SMEARTRACE_OFX_BUNDLE, ModuleMain())); }
TEST(OfxHostChecks, HostThreadsFlushingDenormals) { ExpectAll(FloatStateChecks(SMEARTRACE_OFX_BUNDLE, ModuleMain())); }
TEST(OfxHostChecks, ConcurrentRendersOfDifferentFramesAndSettings) {
  ExpectAll(ConcurrentRenderChecks(SMEARTRACE_OFX_BUNDLE, ModuleMain()));
}

}  // namespace
}  // namespace smeartrace::ofx_host
