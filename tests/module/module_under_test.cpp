// Loads the module under test by path, once per process.
#include "module_under_test.h"

#include <stdexcept>
#include <string>

namespace smeartrace::testing {

const char* ModulePath() { return SMEARTRACE_MODULE_PATH; }

const ModuleLibrary& Module() {
  static const ModuleLibrary library = [] {
    std::string error;
    ModuleLibrary loaded = ModuleLibrary::Open(ModulePath(), error);
    if (!loaded) throw std::runtime_error(error);
    return loaded;
  }();
  return library;
}

}  // namespace smeartrace::testing
