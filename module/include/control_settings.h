// The one mapping from the controls' values to the engine's settings, used by the module's render,
// the renderer's field picture and path warnings, and the playground.
#pragma once

#include <array>

#include "control_table.h"
#include "smeartrace_engine.h"

namespace smeartrace {

// The controls' values by parameter index, as numbers: a slider its value, a checkbox 0 or 1.
// The entries of the input layer and the path are not read.
using ControlValues = std::array<double, kParamCount>;

// The engine's settings for these values. `resolution` is the horizontal factor between the
// pixels rendered and full-resolution pixels (1 at full resolution, 0.5 at half), taken as given.
BlurSettings MakeBlurSettings(float resolution, const ControlValues& values);

}  // namespace smeartrace
