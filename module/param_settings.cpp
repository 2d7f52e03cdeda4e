// The control table in the host's terms: each kind's parameter type, and MakeBlurSettings on
// the host's records (each control's value read from its parameter record, then the one mapping
// of control_settings.cpp).
#include "param_settings.h"

#include "host_error.h"

namespace smeartrace {
namespace {

const PF_ParamDef& Param(PF_ParamDef* const params[], A_long index) {
  if (!params || !params[index]) ThrowBadCallback();
  return *params[index];
}

}  // namespace

PF_ParamType HostParamType(ControlType type) {
  switch (type) {
    case ControlType::kPath: return PF_Param_PATH;
    case ControlType::kFloatSlider: return PF_Param_FLOAT_SLIDER;
    case ControlType::kIntegerSlider: return PF_Param_SLIDER;
    case ControlType::kCheckbox: return PF_Param_CHECKBOX;
  }
  return PF_Param_RESERVED;
}

BlurSettings MakeBlurSettings(PF_RationalScale downsample, PF_ParamDef* const params[]) {
  ControlValues values{};
  for (const ControlInfo& control : ControlTable()) {
    if (control.type == ControlType::kPath) continue;
    const PF_ParamDef& param = Param(params, control.index);
    double& value = values[static_cast<size_t>(control.index)];
    switch (control.type) {
      case ControlType::kFloatSlider: value = param.u.fs_d.value; break;
      case ControlType::kIntegerSlider: value = param.u.sd.value; break;
      case ControlType::kCheckbox: value = param.u.bd.value != 0 ? 1.0 : 0.0; break;
      default: break;
    }
  }
  // The host's factor as the float quotient it has always been; none (0/0, a zero denominator)
  // means full resolution.
  float resolution = 1.0f;
  if (downsample.num > 0 && downsample.den != 0)
    resolution = static_cast<float>(downsample.num) / static_cast<float>(downsample.den);
  return MakeBlurSettings(resolution, values);
}

}  // namespace smeartrace
