// ParamsSetup and the table of the effect's controls (names, ranges, defaults, IDs).
#include "params_setup.h"

#include <cstring>

#include "host_values.h"
#include "suite_handler.h"

namespace smeartrace {
namespace {

struct FloatSliderInfo {
  A_long index;
  const char* name;
  float valid_min, valid_max;
  float slider_min, slider_max;
  float dflt;
  A_short precision;
};

constexpr FloatSliderInfo kFloatSliders[] = {
    {kParamBlurAmount, "Blur Amount", 0.0f, 500.0f, 0.0f, 500.0f, 100.0f, 1},
    {kParamStartBlur, "Start Blur", 0.0f, 100.0f, 0.0f, 100.0f, 100.0f, 1},
    {kParamEndBlur, "End Blur", 0.0f, 100.0f, 0.0f, 100.0f, 100.0f, 1},
    {kParamStartFallOff, "Start Fall Off", 0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 1},
    {kParamEndFallOff, "End Fall Off", 0.0f, 100.0f, 0.0f, 100.0f, 100.0f, 1},
    {kParamSmoothness, "Smoothness", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 2},
    {kParamTaper, "Taper", 0.0f, 100.0f, 0.0f, 100.0f, 10.0f, 1},
};

struct CheckboxInfo {
  A_long index;  // also the parameter ID
  const char* name;
  A_long dflt;
};

constexpr CheckboxInfo kCheckboxes[] = {
    {kParamDynamicSampling, "Dynamic Sampling", 1},
    {kParamReverse, "Reverse", 0},
    {kParamBidirectional, "Bidirectional", 0},
    {kParamIgnoreAlpha, "Ignore Alpha", 0},
};

PF_ParamDef StartDef(PF_ParamType type, const char* name) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  def.param_type = type;
  std::strncpy(def.name, name, sizeof def.name - 1);
  def.name[sizeof def.name - 1] = '\0';
  return def;
}

}  // namespace

PF_Err ParamsSetup(const PF_InData& in_data, PF_OutData& out_data) {
  const auto add_param = in_data.inter.add_param;
  if (!add_param) ThrowBadCallback();
  const auto add = [&](A_long index, PF_ParamDef& def) { return add_param(in_data.effect_ref, index, &def); };

  // The first nine are added at their own index and their results are not examined: a host that
  // refuses one still gets the rest.
  PF_ParamDef mask = StartDef(PF_Param_PATH, "Mask");
  add(kParamMask, mask);

  for (const FloatSliderInfo& info : kFloatSliders) {
    PF_ParamDef def = StartDef(PF_Param_FLOAT_SLIDER, info.name);
    def.u.fs_d.valid_min = info.valid_min;
    def.u.fs_d.valid_max = info.valid_max;
    def.u.fs_d.slider_min = info.slider_min;
    def.u.fs_d.slider_max = info.slider_max;
    def.u.fs_d.dephault = info.dflt;
    def.u.fs_d.precision = info.precision;
    add(info.index, def);
  }

  PF_ParamDef samples = StartDef(PF_Param_SLIDER, "Samples");
  samples.u.sd.valid_min = kSamplesMin;
  samples.u.sd.valid_max = kSamplesMax;
  samples.u.sd.slider_min = kSamplesMin;
  samples.u.sd.slider_max = kSamplesMax;
  samples.u.sd.dephault = 16;
  add(kParamSamples, samples);

  // The checkboxes are appended and carry their index as parameter ID; the first refusal ends
  // set-up with the host's error.
  for (const CheckboxInfo& info : kCheckboxes) {
    PF_ParamDef def = StartDef(PF_Param_CHECKBOX, info.name);
    def.uu.id = info.index;
    def.u.bd.value = info.dflt;
    def.u.bd.dephault = static_cast<PF_Boolean>(info.dflt);
    def.u.bd.u.nameptr = "";
    if (const PF_Err err = add(kAppendParam, def); err != PF_Err_NONE) return err;
  }

  out_data.num_params = kParamCount;
  return PF_Err_NONE;
}

}  // namespace smeartrace
