// The effect's controls in one table: their positions in the host's parameter array, names,
// kinds, ranges, defaults and units, and the option spelling the renderer and the playground
// give each one. Plain data with no type of the host's interface: the module turns each entry
// into the host's parameter record (ParamsSetup); the renderer's help, the OpenFX bundle and the
// playground's page read the same entries.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace smeartrace {

// Index of each control in the parameter array the host hands to render.
enum ParamIndex : int32_t {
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
inline constexpr int32_t kSamplesMin = 4;
inline constexpr int32_t kSamplesMax = 64;

// What a control is; the module declares each kind as the host's matching parameter type.
enum class ControlType : uint8_t {
  kPath,           // a mask of the layer, chosen by the user
  kFloatSlider,    // a number with decimals
  kIntegerSlider,  // a whole number
  kCheckbox,       // on or off
};

// One declared control. Sliders use the range fields (whole numbers for an integer slider); a
// checkbox's default is 1 (on) or 0; the mask path uses none of them.
struct ControlInfo {
  int32_t index;  // in the parameter array; a checkbox's parameter ID as well
  ControlType type;
  const char* name;
  float valid_min, valid_max;
  float slider_min, slider_max;
  float dflt;
  int precision;  // decimal places a float slider shows, 0 to 4
  // What the number means, for people: empty for the path and the checkboxes.
  const char* unit;
};

// The thirteen declared controls in the order ParamsSetup declares them (by index: the path,
// the sliders, then the checkboxes).
std::span<const ControlInfo> ControlTable();

// The entry for parameter `index`, or null for the input layer and any index past the table.
const ControlInfo* FindControl(int32_t index);

// The command-line option spelling of a control: lower case, each run of other characters one
// hyphen, none at either end ("Start Fall Off" -> "start-fall-off").
std::string OptionName(const char* control_name);

}  // namespace smeartrace
