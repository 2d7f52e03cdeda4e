// Loads an effect module the way a host does, by file name, and looks up its two entry points by
// their plain exported names: LoadLibrary on Windows, dlopen elsewhere.
#pragma once

#include <string>

#include "host_api.h"

namespace smeartrace::testhost {

class ModuleLibrary {
 public:
  // Loads `path`. On failure returns a library with no handle and fills `error`.
  static ModuleLibrary Open(const std::string& path, std::string& error);

  ModuleLibrary(ModuleLibrary&& other) noexcept;
  ModuleLibrary& operator=(ModuleLibrary&&) = delete;
  ModuleLibrary(const ModuleLibrary&) = delete;
  ~ModuleLibrary();

  explicit operator bool() const { return handle_ != nullptr; }
  void* handle() const { return handle_; }

  PF_PluginDataEntryFunc plugin_data_entry = nullptr;
  PF_EffectMainFunc effect_main = nullptr;

 private:
  ModuleLibrary() = default;
  void* handle_ = nullptr;
};

}  // namespace smeartrace::testhost
