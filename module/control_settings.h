// The one mapping from the controls' values to the engine's settings, used by the module's render,
// the renderer's field picture and path warnings, and the playground.
#pragma once

#include <array>

#include "control_table.h"
#include "host_api.h"
#include "smeartrace_engine.h"

namespace smeartrace {

// The controls' values by parameter index, as numbers: a slider its value, a checkbox 0 or 1.
// The entries of the input layer and the path are not read.
using ControlValues = std::array<double, kParamCount>;

// The engine's settings for these values. `resolution` is the horizontal factor between the
// pixels rendered and full-resolution pixels (1 at full resolution, 0.5 at half), taken as given.
BlurSettings MakeBlurSettings(float resolution, const ControlValues& values);

// The controls in the form the engine consumes them. `params` holds the 14 parameters, indexed
// as in control_table.h; `downsample_x` is the host's horizontal downsample factor. Throws
// HostError PF_Err_BAD_CALLBACK_PARAM when `params` or one of the controls is missing.
BlurSettings MakeBlurSettings(PF_RationalScale downsample_x, PF_ParamDef* const params[]);

// The same with the downsample factor of the command's input record.
inline BlurSettings MakeBlurSettings(const PF_InData& in_data, PF_ParamDef* const params[]) {
  return MakeBlurSettings(in_data.downsample_x, params);
}

}  // namespace smeartrace
