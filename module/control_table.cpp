// The table itself. The units follow how MakeBlurSettings turns each control into the engine's
// settings: the blur length is 5 x Blur Amount pixels (times the host's downsample factor),
// Taper is tenths of the weight exponent, the blurs and fall-offs are percentages.
#include "control_table.h"

#include <cctype>

namespace smeartrace {
namespace {

// Listed in the order ParamsSetup declares them; each entry's index is its position plus one,
// because the input layer is not in the table. Every slider's default lies in its range. Blur
// Amount's default 100 reaches 5 × 100 = 500 full-resolution pixels through MakeBlurSettings, and
// Taper's default 10 becomes an exponent of 10 × 0.1 = 1.
constexpr ControlInfo kControls[] = {
    {kParamMask, ControlType::kPath, "Mask", 0, 0, 0, 0, 0, 0, ""},
    {kParamBlurAmount, ControlType::kFloatSlider, "Blur Amount", 0.0f, 500.0f, 0.0f, 500.0f, 100.0f, 1,
     "units of 5 pixels at full resolution: 8 smears up to 40 pixels"},
    {kParamStartBlur, ControlType::kFloatSlider, "Start Blur", 0.0f, 100.0f, 0.0f, 100.0f, 100.0f, 1,
     "percent of the full smear"},
    {kParamEndBlur, ControlType::kFloatSlider, "End Blur", 0.0f, 100.0f, 0.0f, 100.0f, 100.0f, 1, "percent of the full smear"},
    {kParamStartFallOff, ControlType::kFloatSlider, "Start Fall Off", 0.0f, 100.0f, 0.0f, 100.0f, 0.0f, 1,
     "percent of the way along the path"},
    {kParamEndFallOff, ControlType::kFloatSlider, "End Fall Off", 0.0f, 100.0f, 0.0f, 100.0f, 100.0f, 1,
     "percent of the way along the path"},
    {kParamSmoothness, ControlType::kFloatSlider, "Smoothness", 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 2,
     "0 keeps the path's own directions, 1 smooths them most"},
    {kParamTaper, ControlType::kFloatSlider, "Taper", 0.0f, 100.0f, 0.0f, 100.0f, 10.0f, 1,
     "tenths of the sample weights' exponent: 0 weighs samples alike, 10 falls off linearly"},
    {kParamSamples, ControlType::kIntegerSlider, "Samples", kSamplesMin, kSamplesMax, kSamplesMin, kSamplesMax, 16, 0,
     "samples per pixel, at most 32; with Dynamic Sampling a density: 16 takes one per 1.5 pixels of smear, "
     "64 one per 0.75"},
    {kParamDynamicSampling, ControlType::kCheckbox, "Dynamic Sampling", 0, 0, 0, 0, 1, 0, ""},
    {kParamReverse, ControlType::kCheckbox, "Reverse", 0, 0, 0, 0, 0, 0, ""},
    {kParamBidirectional, ControlType::kCheckbox, "Bidirectional", 0, 0, 0, 0, 0, 0, ""},
    {kParamIgnoreAlpha, ControlType::kCheckbox, "Ignore Alpha", 0, 0, 0, 0, 0, 0, ""},
};

// Counts entries only: a duplicated or wrong index still compiles, and FindControl then returns
// the first entry that matches.
static_assert(std::size(kControls) == kParamCount - 1, "every parameter but the input layer is declared");

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const ControlInfo> ControlTable() { return kControls; }

// Searches by each entry's index field, not by position, so kParamInputLayer (0) and anything from
// kParamCount up give null.
const ControlInfo* FindControl(int32_t index) {
  for (const ControlInfo& info : kControls) {
    if (info.index == index) return &info;
  }
  return nullptr;
}

// Letters and digits are lowered and kept; any other character adds a hyphen only when the name is
// non-empty and does not already end in one. " Ignore  Alpha!" gives: the leading space nothing,
// the double space one hyphen, and the '!' a hyphen that the loop below removes, leaving
// ignore-alpha.
std::string OptionName(const char* control_name) {
  std::string name;
  for (const char* p = control_name; *p; ++p) {
    // The cast to unsigned char keeps isalnum and tolower defined for bytes that a plain char
    // holds as negative.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) {
      name += static_cast<char>(std::tolower(c));
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  // An empty name, or one with no letters or digits, gives an empty string.
  return name;
}

}  // namespace smeartrace
