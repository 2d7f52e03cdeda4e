// The effect's controls as the module declares them, for the playground: the table the page
// builds its controls from, and the parameter array a render hands to the module's own mapping
// from controls to engine settings.
#pragma once

#include <string>
#include <vector>

#include "host_api.h"

namespace smeartrace::web {

// The parameter array as ParamsSetup declares it (index 0, the layer, left empty), every value
// at its default. Throws std::runtime_error when the module refuses its own set-up.
const std::vector<PF_ParamDef>& DeclaredParams();

// The declared sliders and checkboxes as a JSON array, in parameter order:
// {"index", "name", "option", "unit", "type": "float"|"integer"|"checkbox", "min", "max",
// "default", "precision"}; "option" is the renderer's option name without its dashes and "unit"
// what the number means, both from the module's control table.
std::string ControlsJson();

// The declared array with `values[i]` as the value of parameter i (sliders, held to their valid
// range, and checkboxes, on when not 0; a NaN keeps the default) and `path_id` behind the mask.
std::vector<PF_ParamDef> ParamsWithValues(const double* values, int count, PF_PathID path_id);

}  // namespace smeartrace::web
