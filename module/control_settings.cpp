// MakeBlurSettings: each engine setting from its control, by the control's index.
#include "control_settings.h"

#include <algorithm>
#include <cmath>

#include "control_table.h"

namespace smeartrace {

BlurSettings MakeBlurSettings(float resolution, const ControlValues& values) {
  const auto slider = [&](int32_t index) { return static_cast<float>(values[static_cast<size_t>(index)]); };
  const auto checked = [&](int32_t index) { return values[static_cast<size_t>(index)] != 0.0; };

  // Blur Amount is in full-resolution units of 1/5 pixel; at a reduced resolution the reach
  // shrinks with the horizontal factor.
  const float factor = resolution * 5.0f;

  BlurSettings settings;
  // A host keeps Samples within its declared range. A value beyond it would let the dynamic
  // sample count grow without bound (billions of samples per pixel: a render that never ends),
  // so one is held at the nearer end of the range; a value that is not a number takes the default.
  const double samples = values[kParamSamples];
  settings.samples = std::isnan(samples) ? static_cast<int32_t>(FindControl(kParamSamples)->dflt)
                                         : static_cast<int32_t>(std::clamp(samples, double{kSamplesMin}, double{kSamplesMax}));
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
