// The two operating-system calls behind ModuleLibrary; see module_library.h.
#include "module_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <utility>

namespace smeartrace {

namespace {

#ifdef _WIN32
// Returns the module as an opaque pointer; a null result means failure, and only then is `error`
// written.
void* LoadModule(const std::string& path, std::string& error) {
  HMODULE module = LoadLibraryA(path.c_str());
  // GetLastError is read in the same expression as the failed load, before another system call can
  // replace its value.
  if (!module) error = "cannot load the effect module " + path + " (error " + std::to_string(GetLastError()) + ")";
  return reinterpret_cast<void*>(module);
}
void* FindSymbol(void* handle, const char* name) {
  // GetProcAddress gives a function-pointer type; it leaves here as void*, the same form dlsym
  // gives, so Open casts both platforms' results alike.
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void CloseModule(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
// RTLD_NOW resolves every undefined symbol while loading, so a module missing a dependency fails
// here, with dlerror's text, rather than at its first call.
void* LoadModule(const std::string& path, std::string& error) {
  // RTLD_LOCAL, as a host loads plug-ins: the module's own symbols must not leak into others.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror can return null, so a fixed text stands in for it.
    const char* why = dlerror();
    error = "cannot load the effect module " + path + ": " + (why ? why : "unknown error");
  }
  return handle;
}
void* FindSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void CloseModule(void* handle) { dlclose(handle); }
#endif

}  // namespace

// Every failure leaves the returned library with a null handle, so operator bool is false and the
// destructor closes nothing; `error` is touched only on failure.
ModuleLibrary ModuleLibrary::Open(const std::string& path, std::string& error) {
  ModuleLibrary library;
  library.handle_ = LoadModule(path, error);
  if (!library.handle_) return library;
  library.plugin_data_entry = reinterpret_cast<PluginDataEntryProc>(library.Symbol("PluginDataEntryFunction"));
  library.effect_main = reinterpret_cast<EffectMainProc>(library.Symbol("EffectMain"));
  if (!library.plugin_data_entry || !library.effect_main) {
    error = path + " is not an effect module (no PluginDataEntryFunction or no EffectMain)";
    // exchange nulls handle_ before closing, so the destructor of the returned object does not
    // close the module a second time.
    CloseModule(std::exchange(library.handle_, nullptr));
  }
  return library;
}

// The source's handle becomes null, so only the new object closes the module.
ModuleLibrary::ModuleLibrary(ModuleLibrary&& other) noexcept
    : plugin_data_entry(other.plugin_data_entry),
      effect_main(other.effect_main),
      handle_(std::exchange(other.handle_, nullptr)) {}

ModuleLibrary::~ModuleLibrary() {
  if (handle_) CloseModule(handle_);
}

// With no handle this returns null without calling the system.
void* ModuleLibrary::Symbol(const char* name) const { return handle_ ? FindSymbol(handle_, name) : nullptr; }

}  // namespace smeartrace
