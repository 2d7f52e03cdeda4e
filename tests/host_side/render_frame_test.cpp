// RenderFrame as a host sends one frame: frame set-up, render, frame set-down with the same
// records; no render after a failed set-up, the set-down even after a failed render, and the
// first error returned. The module here is a script of answers that records what it was sent.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "host_records.h"

namespace smeartrace::host_side {
namespace {

// What the scripted module answers each command, and what it was sent.
std::map<PF_Cmd, PF_Err> g_answers;
std::vector<PF_Cmd> g_sent;
struct Records {
  PF_InData* in;
  PF_OutData* out;
  PF_ParamDef** params;
  PF_LayerDef* output;
};
std::vector<Records> g_records;

PF_Err ScriptedModule(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamDef* params[], PF_LayerDef* output, void*) {
  g_sent.push_back(cmd);
  g_records.push_back({in, out, params, output});
  const auto answer = g_answers.find(cmd);
  return answer == g_answers.end() ? PF_Err_NONE : answer->second;
}

TEST(RenderFrame, SendsTheFramesCommandsAndReturnsTheFirstError) {
  constexpr PF_Cmd kSetUp = PF_Cmd_FRAME_SETUP, kRender = PF_Cmd_RENDER, kSetDown = PF_Cmd_FRAME_SETDOWN;
  const struct {
    const char* name;
    std::map<PF_Cmd, PF_Err> answers;
    std::vector<PF_Cmd> sent;
    PF_Err returned;
  } cases[] = {
      {"all succeed", {}, {kSetUp, kRender, kSetDown}, PF_Err_NONE},
      {"set-up fails: no render, no set-down", {{kSetUp, PF_Err_OUT_OF_MEMORY}}, {kSetUp}, PF_Err_OUT_OF_MEMORY},
      {"render fails: set-down still sent", {{kRender, PF_Err_INTERNAL_STRUCT_DAMAGED}}, {kSetUp, kRender, kSetDown},
       PF_Err_INTERNAL_STRUCT_DAMAGED},
      {"set-down fails", {{kSetDown, PF_Err_BAD_CALLBACK_PARAM}}, {kSetUp, kRender, kSetDown},
       PF_Err_BAD_CALLBACK_PARAM},
      {"render and set-down fail: the render's error",
       {{kRender, PF_Err_OUT_OF_MEMORY}, {kSetDown, PF_Err_BAD_CALLBACK_PARAM}}, {kSetUp, kRender, kSetDown},
       PF_Err_OUT_OF_MEMORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_answers = c.answers;
    g_sent.clear();
    g_records.clear();
    PF_InData in{};
    PF_OutData out{};
    PF_ParamDef param{};
    PF_ParamDef* params[] = {&param, nullptr};
    PF_LayerDef output{};
    EXPECT_EQ(RenderFrame(ScriptedModule, in, out, params, &output), c.returned);
    EXPECT_EQ(g_sent, c.sent);
    for (const Records& r : g_records) {  // the same records with every command
      EXPECT_EQ(r.in, &in);
      EXPECT_EQ(r.out, &out);
      EXPECT_EQ(r.params, params);
      EXPECT_EQ(r.output, &output);
    }
  }
}

}  // namespace
}  // namespace smeartrace::host_side
