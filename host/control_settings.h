// The one mapping from the controls' values to the engine's settings, used by the module's render,
// the renderer's field picture and path warnings, and the playground.
#pragma once

#include "host_api.h"
#include "smeartrace_engine.h"

namespace smeartrace {

// The controls in the form the engine consumes them. `params` holds the 14 parameters, indexed
// as in control_table.h; `downsample_x` is the host's horizontal downsample factor. Throws
// HostError PF_Err_BAD_CALLBACK_PARAM when `params` or one of the controls is missing.
BlurSettings MakeBlurSettings(PF_RationalScale downsample_x, PF_ParamDef* const params[]);

// The same with the downsample factor of the command's input record.
inline BlurSettings MakeBlurSettings(const PF_InData& in_data, PF_ParamDef* const params[]) {
  return MakeBlurSettings(in_data.downsample_x, params);
}

}  // namespace smeartrace
