// Debug output per platform: the system's OutputDebugStringA on Windows, a function of that name
// offered by the loading process elsewhere.
#include "debug_output.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "loading_program.h"
#endif

namespace smeartrace {

void WriteDebugOutput(const char* text) noexcept {
#if defined(_WIN32)
  OutputDebugStringA(text);
#else
  // Looked up on every call rather than cached: the module keeps no state between calls, and
  // this happens twice per render (the line's two pieces).
  using DebugSink = void (*)(const char*);
  if (void* symbol = FindInLoadingProgram("OutputDebugStringA"))
    reinterpret_cast<DebugSink>(symbol)(text);
#endif
}

}  // namespace smeartrace
