// The effect's controls as the module declares them, for the playground: the table the page
// builds its controls from, and the values a render hands to the module's own mapping from
// controls to engine settings. Read from the module's control table, plain data.
#pragma once

#include <string>

#include "control_settings.h"

namespace smeartrace::web {

// The sliders and checkboxes as a JSON array, in parameter order:
// {"index", "name", "option", "unit", "type": "float"|"integer"|"checkbox", "min", "max",
// "default", "precision"}; "option" is the renderer's option name without its dashes and "unit"
// what the number means, both from the module's control table.
std::string ControlsJson();

// The controls' values with `values[i]` as the value of parameter i, as a host would hand them
// over: sliders held to their valid range (an integer slider's rounded to a whole number),
// checkboxes on when not 0, and a value that is not finite, or missing, at the default.
ControlValues ValuesFromPage(const double* values, int count);

}  // namespace smeartrace::web
