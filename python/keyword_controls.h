// The effect's controls as Python keywords: the control table's option spelling with
// underscores ("Start Fall Off" -> start_fall_off), its ranges and defaults, and its entries as
// plain Python data for smeartrace.controls().
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "control_settings.h"

namespace smeartrace::python {

// The keyword of a control: its option name with underscores for hyphens.
std::string KeywordName(const char* control_name);

// The control values for these keywords, every control not given at its default. Each keyword
// that names a control is taken out of `keywords`; what is left is for the caller. Raises
// TypeError for a value of the wrong kind and ValueError, naming the control and its range, for
// one outside it.
ControlValues TakeControlValues(pybind11::dict& keywords);

// One dict per control, in the table's order: name, keyword, type ("float", "int" or "bool"),
// range (a (min, max) tuple, None for a switch), default and unit.
pybind11::list ControlsAsData();

}  // namespace smeartrace::python
