// The effect's controls: their positions in the host's parameter array and ParamsSetup, which
// declares them to the host.
#pragma once

#include "host_api.h"

namespace smeartrace {

// Index of each control in the parameter array the host hands to render.
enum ParamIndex : A_long {
  kParamInputLayer = 0,  // supplied by the host, not declared
  kParamMask = 1,
  kParamBlurAmount = 2,
  kParamStartBlur = 3,
  kParamEndBlur = 4,
  kParamStartFallOff = 5,
  kParamEndFallOff = 6,
  kParamSmoothness = 7,
  kParamTaper = 8,
  kParamSamples = 9,
  kParamDynamicSampling = 10,
  kParamReverse = 11,
  kParamBidirectional = 12,
  kParamIgnoreAlpha = 13,
  kParamCount = 14,
};

// The valid range of Samples, as declared to the host.
inline constexpr A_long kSamplesMin = 4;
inline constexpr A_long kSamplesMax = 64;

// Declares the thirteen controls through the host's add-parameter callback, then reports the
// count. Errors from the first nine declarations are ignored; the first checkbox error is
// returned at once and the count is left as it was.
PF_Err ParamsSetup(const PF_InData& in_data, PF_OutData& out_data);

}  // namespace smeartrace
