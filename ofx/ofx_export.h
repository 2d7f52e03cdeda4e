// Marks the bundle's three entry points as its only exports: dllexport on Windows, default
// visibility elsewhere (everything else is compiled hidden).
#pragma once

#ifdef _WIN32
#define SMEARTRACE_OFX_EXPORT __declspec(dllexport)
#else
#define SMEARTRACE_OFX_EXPORT __attribute__((visibility("default")))
#endif
