// ParamsSetup: the control table's entries as the host's parameter records, in table order.
#include "params_setup.h"

#include <cstring>

#include "host_values.h"
#include "param_settings.h"
#include "suite_handler.h"

namespace smeartrace {
namespace {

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

  for (const ControlInfo& info : ControlTable()) {
    PF_ParamDef def = StartDef(HostParamType(info.type), info.name);
    switch (info.type) {
      case ControlType::kFloatSlider:
        def.u.fs_d.valid_min = info.valid_min;
        def.u.fs_d.valid_max = info.valid_max;
        def.u.fs_d.slider_min = info.slider_min;
        def.u.fs_d.slider_max = info.slider_max;
        def.u.fs_d.dephault = info.dflt;
        def.u.fs_d.precision = static_cast<A_short>(info.precision);  // decimal places
        break;
      case ControlType::kIntegerSlider:
        def.u.sd.valid_min = static_cast<A_long>(info.valid_min);
        def.u.sd.valid_max = static_cast<A_long>(info.valid_max);
        def.u.sd.slider_min = static_cast<A_long>(info.slider_min);
        def.u.sd.slider_max = static_cast<A_long>(info.slider_max);
        def.u.sd.dephault = static_cast<A_long>(info.dflt);
        break;
      case ControlType::kCheckbox: {
        // The checkboxes are appended and carry their index as parameter ID; the first refusal
        // ends set-up with the host's error.
        const auto on = static_cast<A_long>(info.dflt);
        def.uu.id = info.index;
        def.u.bd.value = on;
        def.u.bd.dephault = static_cast<PF_Boolean>(on);
        def.u.bd.u.nameptr = "";
        if (const PF_Err err = add(kAppendParam, def); err != PF_Err_NONE) return err;
        continue;
      }
      case ControlType::kPath:  // its type and name only
        break;
    }
    // The path and the sliders are added at their own index and their results are not
    // examined: a host that refuses one still gets the rest.
    add(info.index, def);
  }

  out_data.num_params = kParamCount;
  return PF_Err_NONE;
}

}  // namespace smeartrace
