// The renderer as the host of a faulty module: a stand-in module (faulty_module.cpp) that fails a
// command, keeps a host suite, declares other parameters or leaves the mask path checked out. The
// renderer must refuse it with a message naming the fault, as a host refuses a broken effect.
#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "cli_error.h"
#include "hosting/effect_module.h"

namespace smeartrace::cli {
namespace {

// Sets the stand-in's fault for the life of the object (the module reads it at every call).
class FaultScope {
 public:
  explicit FaultScope(const char* fault) { setenv("SMEARTRACE_TEST_FAULT", fault, 1); }
  ~FaultScope() { unsetenv("SMEARTRACE_TEST_FAULT"); }
  FaultScope(const FaultScope&) = delete;
  FaultScope& operator=(const FaultScope&) = delete;
};

std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const CliError& e) {
    return e.what();
  }
  return "(no error)";
}

struct FaultCase {
  const char* fault;
  std::string message;  // the whole message the renderer gives
};

TEST(ModuleFaults, LoadingRefusesAModuleThatFailsOrMisdeclares) {
  const std::string file = SMEARTRACE_TEST_FAULTY_MODULE;
  const FaultCase cases[] = {
      {"registration-fails", "the effect module failed to register (error 4)"},
      {"unknown-entry-point", file + " has no entry point \"NoSuchEntry\""},
      {"global-setup-fails", "the effect module failed its global set-up (error 4)"},
      {"params-setup-fails", "the effect module failed its parameter set-up (error 4)"},
      {"sequence-setup-fails", "the effect module failed its sequence set-up (error 4)"},
      {"global-setup-keeps-suite", "the effect module kept a host suite after its global set-up"},
      {"params-setup-keeps-suite", "the effect module kept a host suite after its parameter set-up"},
      {"sequence-setup-keeps-suite", "the effect module kept a host suite after its sequence set-up"},
      {"miscounted-params", "the effect module declared 14 parameters but reported 13"},
      {"renamed-param", "the effect module declared parameter 8 as \"Twist\", which this renderer does not know there"},
      {"retyped-param", "the effect module declared parameter 8 as \"Taper\", which this renderer does not know there"},
      {"extra-param", "the effect module declared parameter 14 as \"Sparkle\", which this renderer does not know there"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.fault);
    const FaultScope fault(c.fault);
    EXPECT_EQ(MessageOf([&] { EffectModule module(file); }), c.message);
  }
}

// A frame rendered through the stand-in with a two-vertex mask path.
void RenderOneFrame(const EffectModule& module) {
  preview::ArgbImage input(PixelDepth::kArgb8, 4, 3);
  preview::ArgbImage output(PixelDepth::kArgb8, 4, 3);
  const PF_PathVertex path[] = {{0, 0, 0, 0, 0, 0}, {3, 2, 3, 2, 3, 2}};
  RenderRequest request;
  request.input = &input;
  request.output = &output;
  request.params = module.params();
  request.params[1].u.path_d.path_id = EffectModule::kPathId;
  request.path = path;
  module.Render(request);
}

TEST(ModuleFaults, ARenderThatFailsOrBreaksTheProtocolIsAnError) {
  const EffectModule module(SMEARTRACE_TEST_FAULTY_MODULE);
  const FaultCase cases[] = {
      {"", "(no error)"},
      {"frame-setup-fails", "the effect module failed to render (error 4)"},
      {"render-fails", "the effect module failed to render (error 4)"},
      {"render-keeps-suite", "the effect module kept a host suite after a render"},
      {"path-left-out", "the effect module did not check its mask path back in"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.fault);
    const FaultScope fault(c.fault);
    EXPECT_EQ(MessageOf([&] { RenderOneFrame(module); }), c.message);
  }
  // A fault of one frame leaves the module usable for the next.
  EXPECT_EQ(MessageOf([&] { RenderOneFrame(module); }), "(no error)");
}

TEST(ModuleFaults, AnAboutThatKeepsASuiteIsAnError) {
  const EffectModule module(SMEARTRACE_TEST_FAULTY_MODULE);
  const FaultScope fault("about-keeps-suite");
  EXPECT_NE(MessageOf([&] { (void)module.About(); }).find("the effect module kept a host suite after"), std::string::npos);
}

}  // namespace
}  // namespace smeartrace::cli
