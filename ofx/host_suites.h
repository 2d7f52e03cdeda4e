// The host's suites as the plug-in fetched them when it was loaded, and small typed helpers over
// the property suite. One set per loaded binary: OpenFX hands every plug-in of a binary one host.
#pragma once

#include <string>
#include <vector>

#include "ofx_api.h"

namespace smeartrace::ofx {

struct HostSuites {
  const OfxHost* host = nullptr;
  const OfxPropertySuiteV1* property = nullptr;
  const OfxImageEffectSuiteV1* effect = nullptr;
  const OfxParameterSuiteV1* param = nullptr;
  const OfxMultiThreadSuiteV1* threads = nullptr;  // optional
  const OfxMessageSuiteV1* message = nullptr;      // optional
  const OfxProgressSuiteV1* progress = nullptr;    // optional
  const OfxInteractSuiteV1* interact = nullptr;    // optional
  const OfxDrawSuiteV1* draw = nullptr;            // optional
};

// Set by the host through setHost before any action.
void SetHost(const OfxHost* host);

// Fetches the suites on load. False when a suite the plug-in cannot work without is missing.
bool FetchSuites();
void ForgetSuites();

const HostSuites& Suites();

// Typed property access; a missing property or a failed call gives the fallback.
std::string GetString(OfxPropertySetHandle set, const char* name, int index = 0, const char* fallback = "");
double GetDouble(OfxPropertySetHandle set, const char* name, int index = 0, double fallback = 0.0);
int GetInt(OfxPropertySetHandle set, const char* name, int index = 0, int fallback = 0);
void* GetPointer(OfxPropertySetHandle set, const char* name, int index = 0);
int GetDimension(OfxPropertySetHandle set, const char* name);

void SetString(OfxPropertySetHandle set, const char* name, const char* value, int index = 0);
void SetStrings(OfxPropertySetHandle set, const char* name, const std::vector<const char*>& values);
void SetDouble(OfxPropertySetHandle set, const char* name, double value, int index = 0);
void SetInt(OfxPropertySetHandle set, const char* name, int value, int index = 0);
void SetPointer(OfxPropertySetHandle set, const char* name, void* value, int index = 0);

// A message to the user through the host's message suite, when it has one.
void PostMessage(void* handle, const char* type, const std::string& text);

}  // namespace smeartrace::ofx
