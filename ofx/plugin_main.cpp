// The bundle's exported entry points and the one main entry: each action dispatched to its
// handler, with every failure turned into the status the host reads in this one place.
#include <cstring>
#include <exception>
#include <new>

#include "describe.h"
#include "float_environment.h"
#include "host_suites.h"
#include "instance.h"
#include "instance_changed.h"
#include "ofx_error.h"
#include "ofx_export.h"
#include "render.h"

namespace smeartrace::ofx {
namespace {

// Raise the major version only when saved setups would render differently.
constexpr unsigned int kVersionMajor = 1;
constexpr unsigned int kVersionMinor = 1;  // 1: Keep Hidden Colour, abort and progress
constexpr char kPluginIdentifier[] = "org.smeartrace.Smeartrace";

// Exact, case-sensitive match; `action` must not be null, which MainEntry checks before any
// dispatch.
bool Is(const char* action, const char* name) { return std::strcmp(action, name) == 0; }

OfxStatus Dispatch(const char* action, const void* handle, OfxPropertySetHandle in_args,
                   OfxPropertySetHandle out_args) {
  // Every action gets the same handle, seen as the effect; the const_cast only adapts the entry
  // signature's const void*.
  auto* effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
  if (Is(action, kOfxActionLoad)) return FetchSuites() ? kOfxStatOK : kOfxStatErrMissingHostFeature;
  if (Is(action, kOfxActionUnload)) {
    ForgetSuites();
    return kOfxStatOK;
  }
  // Past load and unload, every action needs these three suites, so a host missing one gets the
  // same status for each action.
  if (!Suites().property || !Suites().effect || !Suites().param) return kOfxStatErrMissingHostFeature;
  if (Is(action, kOfxActionDescribe)) return Describe(effect);
  if (Is(action, kOfxImageEffectActionDescribeInContext)) return DescribeInContext(effect, in_args);
  // Create and Destroy answer OK once their handler returns; a failure there reaches the host only
  // as an exception caught in MainEntry.
  if (Is(action, kOfxActionCreateInstance)) {
    CreateInstance(effect);
    return kOfxStatOK;
  }
  if (Is(action, kOfxActionDestroyInstance)) {
    DestroyInstance(effect);
    return kOfxStatOK;
  }
  if (Is(action, kOfxImageEffectActionRender)) return Render(InstanceOf(effect), in_args);
  if (Is(action, kOfxImageEffectActionIsIdentity)) return IsIdentity(InstanceOf(effect), in_args, out_args);
  if (Is(action, kOfxImageEffectActionGetRegionsOfInterest))
    return GetRegionsOfInterest(InstanceOf(effect), in_args, out_args);
  if (Is(action, kOfxImageEffectActionGetClipPreferences)) return GetClipPreferences(InstanceOf(effect), out_args);
  if (Is(action, kOfxActionInstanceChanged)) return InstanceChanged(InstanceOf(effect), in_args);
  // Any action not listed leaves the host to its default behaviour.
  return kOfxStatReplyDefault;
}

OfxStatus MainEntry(const char* action, const void* handle, OfxPropertySetHandle in_args,
                    OfxPropertySetHandle out_args) {
  if (!action) return kOfxStatErrBadHandle;
  // The host owns the thread's float state; every result here is computed under the pinned one.
  const PinnedFloatEnvironment pinned;
  // The pinned environment is made before the try, so it stays in force through the catch handlers
  // too and goes only once the status is returned.
  try {
    return Dispatch(action, handle, in_args, out_args);
  } catch (const OfxError& error) {
    // An OfxError with an empty message returns its status without posting anything.
    if (*error.what()) PostMessage(const_cast<void*>(handle), kOfxMessageError, error.what());
    return error.status();
  } catch (const std::bad_alloc&) {
    PostMessage(const_cast<void*>(handle), kOfxMessageError, "Smeartrace: not enough memory for this render");
    return kOfxStatErrMemory;
  } catch (const std::exception& error) {
    PostMessage(const_cast<void*>(handle), kOfxMessageError, std::string("Smeartrace: ") + error.what());
    return kOfxStatFailed;
  } catch (...) {
    // Nothing can be read from an unknown exception, so no message is posted.
    return kOfxStatErrUnknown;
  }
}

// Adapts SetHost to the plug-in struct's host-setting signature.
void SetHostEntry(OfxHost* host) { SetHost(host); }

OfxPlugin g_plugin = {kOfxImageEffectPluginApi, kOfxImageEffectPluginApiVersion, kPluginIdentifier, kVersionMajor,
                      kVersionMinor, &SetHostEntry, &MainEntry};

}  // namespace
}  // namespace smeartrace::ofx

extern "C" {

SMEARTRACE_OFX_EXPORT OfxStatus OfxSetHost(const OfxHost* host) {
  smeartrace::ofx::SetHost(host);
  return kOfxStatOK;
}

SMEARTRACE_OFX_EXPORT int OfxGetNumberOfPlugins(void) { return 1; }

// Only index 0 names a plug-in; any other index gets null.
SMEARTRACE_OFX_EXPORT OfxPlugin* OfxGetPlugin(int nth) { return nth == 0 ? &smeartrace::ofx::g_plugin : nullptr; }
}
