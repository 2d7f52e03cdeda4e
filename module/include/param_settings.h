// The control table in the host's terms: the parameter type each kind of control is declared
// as, and the one mapping from the controls to the engine's settings (control_settings.h) fed
// from the host's parameter records. For the module and for host programs that must give the
// module's own answer (the renderer's parameter check, field picture and path warnings).
#pragma once

#include "control_settings.h"
#include "host_api.h"

namespace smeartrace {

// The host's parameter type a control of this kind is declared as.
PF_ParamType HostParamType(ControlType type);

// The controls in the form the engine consumes them. `params` holds the 14 parameters, indexed
// as in control_table.h; `downsample_x` is the host's horizontal downsample factor. Throws
// HostError PF_Err_BAD_CALLBACK_PARAM when `params` or one of the controls is missing.
BlurSettings MakeBlurSettings(PF_RationalScale downsample_x, PF_ParamDef* const params[]);

// The same with the downsample factor of the command's input record.
inline BlurSettings MakeBlurSettings(const PF_InData& in_data, PF_ParamDef* const params[]) {
  return MakeBlurSettings(in_data.downsample_x, params);
}

}  // namespace smeartrace
