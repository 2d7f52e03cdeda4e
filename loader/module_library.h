// Loading an effect module as a host does, by file name, and finding its exports by their plain
// names: LoadLibrary on Windows, dlopen elsewhere. The renderer, both test hosts and the fuzz
// targets all load the module through this one class.
#pragma once

#include <string>

#include "host_values.h"

namespace smeartrace {

class ModuleLibrary {
 public:
  // Loads `path` and looks up PluginDataEntryFunction and EffectMain. On failure returns a
  // library with no handle and fills `error` with one line saying why.
  static ModuleLibrary Open(const std::string& path, std::string& error);

  ModuleLibrary(ModuleLibrary&& other) noexcept;
  ModuleLibrary& operator=(ModuleLibrary&&) = delete;
  ModuleLibrary(const ModuleLibrary&) = delete;
  ~ModuleLibrary();

  explicit operator bool() const { return handle_ != nullptr; }
  // The operating system's handle (an HMODULE on Windows), for reading the module's resources.
  void* handle() const { return handle_; }
  // Any other export by name, or null; a host finds the command entry by the registered name.
  void* Symbol(const char* name) const;

  PluginDataEntryProc plugin_data_entry = nullptr;
  EffectMainProc effect_main = nullptr;

 private:
  ModuleLibrary() = default;
  void* handle_ = nullptr;
};

}  // namespace smeartrace
