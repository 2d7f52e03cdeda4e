// MakeBlurSettings: each engine setting from its control, by the control's index.
#include "control_settings.h"

#include <algorithm>

#include "control_table.h"
#include "host_error.h"

namespace smeartrace {
namespace {

const PF_ParamDef& Param(PF_ParamDef* const params[], A_long index) {
  if (!params || !params[index]) ThrowBadCallback();
  return *params[index];
}

}  // namespace

BlurSettings MakeBlurSettings(PF_RationalScale downsample, PF_ParamDef* const params[]) {
  const auto slider = [&](A_long index) { return static_cast<float>(Param(params, index).u.fs_d.value); };
  const auto checked = [&](A_long index) { return Param(params, index).u.bd.value != 0; };

  // Blur Amount is in full-resolution units of 1/5 pixel; at a reduced resolution the reach
  // shrinks with the horizontal downsample factor.
  float factor = 5.0f;
  if (downsample.num > 0 && downsample.den != 0)
    factor = (static_cast<float>(downsample.num) / static_cast<float>(downsample.den)) * 5.0f;

  BlurSettings settings;
  // A host keeps Samples within its declared range. A value beyond it would let the dynamic
  // sample count grow without bound (billions of samples per pixel: a render that never ends),
  // so one is held at the nearer end of the range.
  settings.samples = std::clamp(Param(params, kParamSamples).u.sd.value, kSamplesMin, kSamplesMax);
  settings.amount = factor * slider(kParamBlurAmount);
  settings.taper = slider(kParamTaper) * 0.1f;
  settings.start_blur = slider(kParamStartBlur);
  settings.end_blur = slider(kParamEndBlur);
  settings.start_fall_off = slider(kParamStartFallOff);
  settings.end_fall_off = slider(kParamEndFallOff);
  settings.bidirectional = checked(kParamBidirectional);
  settings.not_reversed = !checked(kParamReverse);
  settings.dynamic_sampling = checked(kParamDynamicSampling);
  settings.smoothness = slider(kParamSmoothness);
  settings.ignore_alpha = checked(kParamIgnoreAlpha);
  return settings;
}

}  // namespace smeartrace
