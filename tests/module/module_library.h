// The built module, loaded with dlopen the way a host loads it, and its two entry points.
#pragma once

#include "host_api.h"

namespace smeartrace::testing {

struct ModuleLibrary {
  PF_PluginDataEntryFunc plugin_data_entry = nullptr;
  PF_EffectMainFunc effect_main = nullptr;
};

// Loaded once per test process and never unloaded; fails the calling test when it cannot load.
const ModuleLibrary& Module();

// Path of the module file under test.
const char* ModulePath();

}  // namespace smeartrace::testing
