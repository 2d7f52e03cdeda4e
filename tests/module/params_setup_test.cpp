// Parameter set-up through the module's export: every record field by field, the indices the
// host is given, the count, and what happens when the host refuses a parameter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "module_under_test.h"
#include "recording_host.h"

namespace smeartrace::testing {
namespace {

// Clears the whole record, padding included, before setting the type, name and id, because the
// test compares records with memcmp; strncpy copies at most one byte less than the field, so the
// zeroed last byte always ends the name.
PF_ParamDef Zeroed(PF_ParamType type, const char* name, A_long id = 0) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.param_type = type;
  std::strncpy(def.name, name, sizeof def.name - 1);
  def.uu.id = id;
  return def;
}

// Expected float slider: the valid and slider ranges both run from 0 to valid_max, and only the
// default and the shown precision differ between controls.
PF_ParamDef FloatSlider(const char* name, float valid_max, float dflt, A_short precision) {
  PF_ParamDef def = Zeroed(PF_Param_FLOAT_SLIDER, name);
  def.u.fs_d.valid_min = 0.0f;
  def.u.fs_d.valid_max = valid_max;
  def.u.fs_d.slider_min = 0.0f;
  def.u.fs_d.slider_max = valid_max;
  def.u.fs_d.dephault = dflt;
  def.u.fs_d.precision = precision;
  return def;
}

// The checkbox id goes in uu.id and its value doubles as the default; the label pointer stays null
// here because the test checks the module's label separately and then nulls it.
PF_ParamDef Checkbox(const char* name, A_long id, A_long on) {
  PF_ParamDef def = Zeroed(PF_Param_CHECKBOX, name, id);
  def.u.bd.value = on;
  def.u.bd.dephault = static_cast<PF_Boolean>(on);
  return def;  // label compared apart: a pointer to an empty string
}

// One expected add-parameter call: the index the module passes with it and the record it must hand
// over.
struct Expected {
  PF_ParamIndex index;  // as passed to add-parameter
  PF_ParamDef def;
};

// The 13 controls in the order the module must add them: the first nine carry indices 1 to 9, the
// four checkboxes pass -1 and carry ids 10 to 13. Samples is an integer slider from 4 to 64 with
// default 16.
std::vector<Expected> ExpectedParams() {
  PF_ParamDef samples = Zeroed(PF_Param_SLIDER, "Samples");
  samples.u.sd.valid_min = 4, samples.u.sd.valid_max = 64;
  samples.u.sd.slider_min = 4, samples.u.sd.slider_max = 64;
  samples.u.sd.dephault = 16;
  return {
      {1, Zeroed(PF_Param_PATH, "Mask")},
      {2, FloatSlider("Blur Amount", 500, 100, 1)},
      {3, FloatSlider("Start Blur", 100, 100, 1)},
      {4, FloatSlider("End Blur", 100, 100, 1)},
      {5, FloatSlider("Start Fall Off", 100, 0, 1)},
      {6, FloatSlider("End Fall Off", 100, 100, 1)},
      {7, FloatSlider("Smoothness", 1, 0.5f, 2)},
      {8, FloatSlider("Taper", 100, 10, 1)},
      {9, samples},
      {-1, Checkbox("Dynamic Sampling", 10, 1)},
      {-1, Checkbox("Reverse", 11, 0)},
      {-1, Checkbox("Bidirectional", 12, 0)},
      {-1, Checkbox("Ignore Alpha", 13, 0)},
  };
}

// Parameter set-up needs only the in and out records, so the parameter list, output and extra
// pointers are null.
PF_Err RunParamsSetup(RecordingHost& host, PF_OutData& out) {
  PF_InData in = host.InData();
  return Module().effect_main(PF_Cmd_PARAMS_SETUP, &in, &out, nullptr, nullptr, nullptr);
}

TEST(ParamsSetup, DeclaresThirteenControlsFieldByField) {
  RecordingHost host;
  PF_OutData out{};
  // A sentinel no count could have, so the test sees num_params really written.
  out.num_params = -1;
  ASSERT_EQ(RunParamsSetup(host, out), PF_Err_NONE);
  // 13 controls plus the input layer, which the host supplies as parameter 0 and which is never
  // added.
  EXPECT_EQ(out.num_params, 14);

  const std::vector<Expected> expected = ExpectedParams();
  ASSERT_EQ(host.added_params.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // Taken by copy, because the checkbox label pointer is cleared below before the memcmp.
    RecordingHost::AddedParam added = host.added_params[i];
    SCOPED_TRACE(added.def.name);
    EXPECT_EQ(added.effect_ref, host.effect_ref());
    EXPECT_EQ(added.index, expected[i].index);
    // A checkbox must bring a non-null pointer to an empty label; nulling it afterwards lets the
    // whole-record compare match the expected record, whose pointer is null.
    if (added.def.param_type == PF_Param_CHECKBOX) {
      ASSERT_NE(added.def.u.bd.u.nameptr, nullptr);
      EXPECT_STREQ(added.def.u.bd.u.nameptr, "");
      added.def.u.bd.u.nameptr = nullptr;
    }
    EXPECT_EQ(added.def.param_type, expected[i].def.param_type);
    EXPECT_STREQ(added.def.name, expected[i].def.name);
    EXPECT_EQ(added.def.uu.id, expected[i].def.uu.id);
    // Whole-record comparison: every field not named above (and all padding) is zero.
    EXPECT_EQ(std::memcmp(&added.def, &expected[i].def, sizeof(PF_ParamDef)), 0);
  }
}

TEST(ParamsSetup, ARefusedControlAmongTheFirstNineIsPassedOver) {
  for (const char* name : {"Mask", "Start Blur", "Samples"}) {
    SCOPED_TRACE(name);
    RecordingHost host;
    host.add_param_faults[name] = kInjectedError;
    // The refused call is still recorded, so all 13 calls appear and the count stays 14: a refusal
    // among these nine is ignored.
    PF_OutData out{};
    EXPECT_EQ(RunParamsSetup(host, out), PF_Err_NONE);
    EXPECT_EQ(host.added_params.size(), 13u);
    EXPECT_EQ(out.num_params, 14);
  }
}

TEST(ParamsSetup, ARefusedCheckboxEndsSetUpWithTheHostsError) {
  struct Case {
    const char* name;
    size_t offered;  // add-parameter calls made, the refused one included
  };
  // Dynamic Sampling is the 10th call, Reverse the 11th and Ignore Alpha the 13th, so set-up stops
  // at the refused checkbox and makes no later call.
  for (const Case& c : {Case{"Dynamic Sampling", 10}, Case{"Reverse", 11}, Case{"Ignore Alpha", 13}}) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    host.add_param_faults[c.name] = 33;
    PF_OutData out{};
    // A preset count that a failed set-up must leave as it was.
    out.num_params = 5;
    EXPECT_EQ(RunParamsSetup(host, out), 33);
    ASSERT_EQ(host.added_params.size(), c.offered);
    EXPECT_STREQ(host.added_params.back().def.name, c.name);
    EXPECT_EQ(out.num_params, 5);
  }
}

TEST(ParamsSetup, WithoutAnAddParameterCallbackReportsABadCallback) {
  RecordingHost host;
  PF_InData in = host.InData();
  in.inter.add_param = nullptr;
  PF_OutData out{};
  EXPECT_EQ(Module().effect_main(PF_Cmd_PARAMS_SETUP, &in, &out, nullptr, nullptr, nullptr),
            PF_Err_BAD_CALLBACK_PARAM);
  // The out record started zeroed, so the count is still 0.
  EXPECT_EQ(out.num_params, 0);
}

}  // namespace
}  // namespace smeartrace::testing
