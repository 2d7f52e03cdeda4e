// A loadable binary opened by file name, as hosts open plug-ins, and its exports found by their
// plain names: LoadLibrary on Windows, dlopen (RTLD_LOCAL) elsewhere. The one place the tree
// makes those operating-system calls: the module loader and the OpenFX test host use it.
#pragma once

#include <string>

namespace smeartrace {

class SharedLibrary {
 public:
  // Opens `path`; on failure the library has no handle and `error` says, in one line, that
  // `what` (for example "the effect module") could not be loaded and why.
  static SharedLibrary Open(const std::string& path, const std::string& what, std::string& error);

  SharedLibrary() = default;
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  ~SharedLibrary();

  explicit operator bool() const { return handle_ != nullptr; }
  // The operating system's handle (an HMODULE on Windows).
  void* handle() const { return handle_; }
  // An export by name, or null.
  void* Symbol(const char* name) const;
  // Closes the binary now; the library has no handle afterwards.
  void Close();

 private:
  void* handle_ = nullptr;
};

}  // namespace smeartrace
