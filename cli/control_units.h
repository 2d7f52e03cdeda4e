// What each control's number means, for --help and info: the module declares names, ranges
// and defaults but no units, and "Blur Amount 100" says nothing about a 500-pixel smear.
#pragma once

#include <string_view>

namespace smeartrace::cli {

// The unit of the control of this declared name, such as "x 5 pixels at full resolution"; empty
// for a checkbox or a control this renderer does not know.
std::string_view ControlUnit(std::string_view control_name);

}  // namespace smeartrace::cli
