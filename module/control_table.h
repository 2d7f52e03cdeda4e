// The effect's controls in one table: their positions in the host's parameter array, names,
// kinds, ranges, defaults and units, and the option spelling the renderer and the playground
// give each one. ParamsSetup declares the controls from this table; the renderer's help and
// the playground's page read the same entries.
#pragma once

#include <span>
#include <string>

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

// One declared control. Sliders use the range fields (whole numbers for PF_Param_SLIDER); a
// checkbox's default is 1 (on) or 0; the mask path uses none of them.
struct ControlInfo {
  A_long index;  // in the parameter array; a checkbox's parameter ID as well
  PF_ParamType type;
  const char* name;
  float valid_min, valid_max;
  float slider_min, slider_max;
  float dflt;
  A_short precision;
  // What the number means, for people: empty for the path and the checkboxes.
  const char* unit;
};

// The thirteen declared controls in the order ParamsSetup declares them (by index: the path,
// the sliders, then the checkboxes).
std::span<const ControlInfo> ControlTable();

// The entry for parameter `index`, or null for the input layer and any index past the table.
const ControlInfo* FindControl(A_long index);

// The command-line option spelling of a control: lower case, each run of other characters one
// hyphen, none at either end ("Start Fall Off" -> "start-fall-off").
std::string OptionName(const char* control_name);

}  // namespace smeartrace
