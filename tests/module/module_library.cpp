// Loads the module under test by path and looks up its exports by name.
#include "module_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace smeartrace::testing {

const char* ModulePath() { return SMEARTRACE_MODULE_PATH; }

const ModuleLibrary& Module() {
  static const ModuleLibrary library = [] {
    // RTLD_LOCAL, as a host loads plug-ins: the module's own symbols must not leak into others.
    void* handle = dlopen(ModulePath(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(std::string("cannot load the module: ") + dlerror());
    ModuleLibrary loaded;
    loaded.plugin_data_entry = reinterpret_cast<PF_PluginDataEntryFunc>(dlsym(handle, "PluginDataEntryFunction"));
    loaded.effect_main = reinterpret_cast<PF_EffectMainFunc>(dlsym(handle, "EffectMain"));
    if (!loaded.plugin_data_entry || !loaded.effect_main) throw std::runtime_error("the module lacks an entry point");
    return loaded;
  }();
  return library;
}

}  // namespace smeartrace::testing
