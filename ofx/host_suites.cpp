// Fetching the host's suites and the typed property helpers.
#include "host_suites.h"

namespace smeartrace::ofx {
namespace {

// One table for the whole plug-in. SetHost must come before FetchSuites, since Fetch reads the
// host from it.
HostSuites g_suites;

// Gives null when no host or no fetchSuite is known; otherwise it casts whatever the host returns.
template <class Suite>
const Suite* Fetch(const char* name, int version) {
  if (!g_suites.host || !g_suites.host->fetchSuite) return nullptr;
  return static_cast<const Suite*>(g_suites.host->fetchSuite(g_suites.host->host, name, version));
}

}  // namespace

void SetHost(const OfxHost* host) { g_suites.host = host; }

// All eight suites are fetched, but only property, effect and parameter are required. The others
// may stay null, and code using them must check, as PostMessage does.
bool FetchSuites() {
  g_suites.property = Fetch<OfxPropertySuiteV1>(kOfxPropertySuite, 1);
  g_suites.effect = Fetch<OfxImageEffectSuiteV1>(kOfxImageEffectSuite, 1);
  g_suites.param = Fetch<OfxParameterSuiteV1>(kOfxParameterSuite, 1);
  g_suites.threads = Fetch<OfxMultiThreadSuiteV1>(kOfxMultiThreadSuite, 1);
  g_suites.message = Fetch<OfxMessageSuiteV1>(kOfxMessageSuite, 1);
  g_suites.progress = Fetch<OfxProgressSuiteV1>(kOfxProgressSuite, 1);
  g_suites.interact = Fetch<OfxInteractSuiteV1>(kOfxInteractSuite, 1);
  g_suites.draw = Fetch<OfxDrawSuiteV1>(kOfxDrawSuite, 1);
  return g_suites.property && g_suites.effect && g_suites.param;
}

// Clears every suite pointer but keeps the host, so a later FetchSuites can fetch them again.
void ForgetSuites() {
  const OfxHost* host = g_suites.host;
  g_suites = HostSuites{};
  g_suites.host = host;
}

const HostSuites& Suites() { return g_suites; }

// A null set, a failing status or a null string all give the fallback. The getters dereference the
// property suite unchecked, so FetchSuites must have found it.
std::string GetString(OfxPropertySetHandle set, const char* name, int index, const char* fallback) {
  char* value = nullptr;
  if (!set || g_suites.property->propGetString(set, name, index, &value) != kOfxStatOK || !value) return fallback;
  return value;
}

double GetDouble(OfxPropertySetHandle set, const char* name, int index, double fallback) {
  double value = fallback;
  if (!set || g_suites.property->propGetDouble(set, name, index, &value) != kOfxStatOK) return fallback;
  return value;
}

int GetInt(OfxPropertySetHandle set, const char* name, int index, int fallback) {
  int value = fallback;
  if (!set || g_suites.property->propGetInt(set, name, index, &value) != kOfxStatOK) return fallback;
  return value;
}

void* GetPointer(OfxPropertySetHandle set, const char* name, int index) {
  void* value = nullptr;
  if (!set || g_suites.property->propGetPointer(set, name, index, &value) != kOfxStatOK) return nullptr;
  return value;
}

int GetDimension(OfxPropertySetHandle set, const char* name) {
  int count = 0;
  if (!set || g_suites.property->propGetDimension(set, name, &count) != kOfxStatOK) return 0;
  return count;
}

// Each setter discards the host's status.
void SetString(OfxPropertySetHandle set, const char* name, const char* value, int index) {
  g_suites.property->propSetString(set, name, index, value);
}

void SetStrings(OfxPropertySetHandle set, const char* name, const std::vector<const char*>& values) {
  // Sets all values.size() entries in one call.
  g_suites.property->propSetStringN(set, name, static_cast<int>(values.size()), values.data());
}

void SetDouble(OfxPropertySetHandle set, const char* name, double value, int index) {
  g_suites.property->propSetDouble(set, name, index, value);
}

void SetInt(OfxPropertySetHandle set, const char* name, int value, int index) {
  g_suites.property->propSetInt(set, name, index, value);
}

void SetPointer(OfxPropertySetHandle set, const char* name, void* value, int index) {
  g_suites.property->propSetPointer(set, name, index, value);
}

// Does nothing when the message suite or its function is missing. The text goes through "%s", so
// percent signs in it are printed as they are.
void PostMessage(void* handle, const char* type, const std::string& text) {
  if (g_suites.message && g_suites.message->message)
    g_suites.message->message(handle, type, nullptr, "%s", text.c_str());
}

}  // namespace smeartrace::ofx
