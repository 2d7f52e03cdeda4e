// Loading an effect module as a host does, by file name, and finding its exports by their plain
// names: LoadLibrary on Windows, dlopen elsewhere. The renderer, both test hosts and the fuzz
// targets all load the module through this one class.
#pragma once

#include <string>

#include "host_values.h"
#include "shared_library.h"

namespace smeartrace {

class ModuleLibrary {
 public:
  // Loads `path` and looks up PluginDataEntryFunction and EffectMain. On failure returns a
  // library with no handle and fills `error` with one line saying why.
  static ModuleLibrary Open(const std::string& path, std::string& error);

  ModuleLibrary(ModuleLibrary&& other) noexcept;
  ModuleLibrary& operator=(ModuleLibrary&&) = delete;
  ModuleLibrary(const ModuleLibrary&) = delete;
  ~ModuleLibrary() = default;

  explicit operator bool() const { return static_cast<bool>(library_); }
  // The operating system's handle (an HMODULE on Windows), for reading the module's resources.
  void* handle() const { return library_.handle(); }
  // Any other export by name, or null; a host finds the command entry by the registered name.
  void* Symbol(const char* name) const { return library_.Symbol(name); }

  PluginDataEntryProc plugin_data_entry = nullptr;
  EffectMainProc effect_main = nullptr;

 private:
  ModuleLibrary() = default;
  SharedLibrary library_;
};

}  // namespace smeartrace
