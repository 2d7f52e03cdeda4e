// One lookup for every optional function of the loading program (the debug line sink, the
// execution request).
#include "loading_program.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace smeartrace {

void* FindInLoadingProgram(const char* name) noexcept {
#if defined(_WIN32)
  return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(nullptr), name));
#else
  return dlsym(RTLD_DEFAULT, name);
#endif
}

}  // namespace smeartrace
