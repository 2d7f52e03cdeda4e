// The texts follow how the module turns each control into the engine's settings: the blur
// length is 5 x Blur Amount pixels (times the host's downsample factor), Taper is tenths of
// the weight exponent, the blurs and fall-offs are percentages.
#include "control_units.h"

#include <array>
#include <utility>

namespace smeartrace::cli {

std::string_view ControlUnit(std::string_view control_name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kUnits{{
      {"Blur Amount", "units of 5 pixels at full resolution: 8 smears up to 40 pixels"},
      {"Start Blur", "percent of the full smear"},
      {"End Blur", "percent of the full smear"},
      {"Start Fall Off", "percent of the way along the path"},
      {"End Fall Off", "percent of the way along the path"},
      {"Smoothness", "0 keeps the path's own directions, 1 smooths them most"},
      {"Taper", "tenths of the sample weights' exponent: 0 weighs samples alike, 10 falls off linearly"},
      {"Samples", "samples per pixel, at most 32; with Dynamic Sampling a density: 16 takes one per 1.5 pixels "
                  "of smear, 64 one per 0.75"},
  }};
  for (const auto& [name, unit] : kUnits) {
    if (name == control_name) return unit;
  }
  return {};
}

}  // namespace smeartrace::cli
