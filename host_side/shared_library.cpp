// The operating-system calls behind SharedLibrary; see shared_library.h.
#include "shared_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <utility>

namespace smeartrace {

// The message names `what` before the path, or the path alone when `what` is empty. It ends with
// the system error number on Windows and with the dlerror text elsewhere.
SharedLibrary SharedLibrary::Open(const std::string& path, const std::string& what, std::string& error) {
  SharedLibrary library;
  const std::string named = what.empty() ? path : what + " " + path;
#ifdef _WIN32
  library.handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
  if (!library.handle_) error = "cannot load " + named + " (error " + std::to_string(GetLastError()) + ")";
#else
  // RTLD_LOCAL, as a host loads plug-ins: one binary's symbols must not leak into others.
  library.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // dlerror is read right after the failed dlopen because it reports the most recent
  // dynamic-loading error.
  if (!library.handle_) {
    const char* why = dlerror();
    error = "cannot load " + named + ": " + (why ? why : "unknown error");
  }
#endif
  return library;
}

// std::exchange leaves `other` without a handle, so only one object ever closes the binary.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

// The current binary is closed before taking the new handle, so it is not left open. The self-move
// check keeps an object from closing the handle it would then take back.
SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

SharedLibrary::~SharedLibrary() { Close(); }

// Without a handle the operating system is not called at all.
void* SharedLibrary::Symbol(const char* name) const {
  if (!handle_) return nullptr;
#ifdef _WIN32
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
  return dlsym(handle_, name);
#endif
}

// The handle is cleared in the same expression that closes it, so a second Close, or the
// destructor after a Close, does nothing.
void SharedLibrary::Close() {
  if (!handle_) return;
#ifdef _WIN32
  FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
#else
  dlclose(std::exchange(handle_, nullptr));
#endif
}

}  // namespace smeartrace
