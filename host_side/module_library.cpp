// ModuleLibrary: a shared library with the effect module's two exports; see module_library.h.
#include "module_library.h"

#include <utility>

namespace smeartrace {

// Both exports are required. If either lookup fails, the binary is closed and the result tests
// false, with `error` naming the path.
ModuleLibrary ModuleLibrary::Open(const std::string& path, std::string& error) {
  ModuleLibrary library;
  library.library_ = SharedLibrary::Open(path, "the effect module", error);
  if (!library.library_) return library;
  library.plugin_data_entry = reinterpret_cast<PluginDataEntryProc>(library.Symbol("PluginDataEntryFunction"));
  library.effect_main = reinterpret_cast<EffectMainProc>(library.Symbol("EffectMain"));
  if (!library.plugin_data_entry || !library.effect_main) {
    error = path + " is not an effect module (no PluginDataEntryFunction or no EffectMain)";
    library.library_.Close();
  }
  return library;
}

// Moving library_ transfers the handle, so only the new object closes the binary.
ModuleLibrary::ModuleLibrary(ModuleLibrary&& other) noexcept
    : plugin_data_entry(other.plugin_data_entry),
      effect_main(other.effect_main),
      library_(std::move(other.library_)) {}

}  // namespace smeartrace
