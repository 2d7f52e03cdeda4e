// The built module under test, loaded once through the shared loader the way a host loads it.
#pragma once

#include "module_library.h"

namespace smeartrace::testing {

// Loaded once per test process and never unloaded; throws when it cannot load.
const ModuleLibrary& Module();

// Path of the module file under test.
const char* ModulePath();

}  // namespace smeartrace::testing
