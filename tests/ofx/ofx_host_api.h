// The test host's own declarations of the image-effect plug-in API: the binary records, the suite
// tables in their slot order, and the strings and codes the host uses. Written apart from the
// plug-in's declarations on purpose, so a wrong layout on either side shows up as a failing test.
#pragma once

#include <cstddef>

namespace smeartrace::ofx_host {

using OfxStatus = int;
using OfxTime = double;

// Opaque handle targets. The host never defines these structs, so each handle below is only a
// typed pointer that the host casts to and from its own objects.
struct OfxPropertySetStruct;
struct OfxImageEffectStruct;
struct OfxImageClipStruct;
struct OfxImageMemoryStruct;
struct OfxParamStruct;
struct OfxParamSetStruct;
struct OfxInteract;
struct OfxMutex;
struct OfxDrawContext;
using OfxPropertySetHandle = OfxPropertySetStruct*;
using OfxImageEffectHandle = OfxImageEffectStruct*;
using OfxImageClipHandle = OfxImageClipStruct*;
using OfxImageMemoryHandle = OfxImageMemoryStruct*;
using OfxParamHandle = OfxParamStruct*;
using OfxParamSetHandle = OfxParamSetStruct*;
using OfxInteractHandle = OfxInteract*;
using OfxMutexHandle = OfxMutex*;
using OfxDrawContextHandle = OfxDrawContext*;

extern "C" {

using OfxPluginEntryPoint = OfxStatus(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                                      OfxPropertySetHandle outArgs);
using OfxThreadFunctionV1 = void(unsigned int threadIndex, unsigned int threadMax, void* customArg);

// The record passed to the plug-in's setHost. fetchSuite receives `host` back as its first
// argument and returns either a suite table or null.
struct OfxHost {
  OfxPropertySetHandle host;
  const void* (*fetchSuite)(OfxPropertySetHandle host, const char* suiteName, int suiteVersion);
};

// The record that OfxGetPlugin returns. On 64-bit targets the int apiVersion at offset 8 is
// followed by four bytes of padding, so pluginIdentifier sits at 16 and the whole record is 48
// bytes, as the assertions below require.
struct OfxPlugin {
  // Compared with kImageEffectPluginApi. Together with apiVersion it decides whether the record is
  // accepted.
  const char* pluginApi;
  int apiVersion;
  const char* pluginIdentifier;
  unsigned int pluginVersionMajor;
  unsigned int pluginVersionMinor;
  void (*setHost)(OfxHost* host);
  // Receives every action by name. `handle` is the effect, the interact or null, depending on the
  // action, and either property set may be null.
  OfxPluginEntryPoint* mainEntry;
};

// Integer rectangle whose x2 and y2 are exclusive, so the width is x2 - x1. It holds image bounds
// and render windows.
struct OfxRectI {
  int x1, y1, x2, y2;
};
// Double rectangle, used for regions of definition in canonical coordinates.
struct OfxRectD {
  double x1, y1, x2, y2;
};
struct OfxPointD {
  double x, y;
};
// Inclusive range that paramCopy uses to filter source keys by time.
struct OfxRangeD {
  double min, max;
};
// Colour that the draw suite reads and writes as four floats.
struct OfxRGBAColourF {
  float r, g, b, a;
};

using OfxSetHostFn = OfxStatus(const OfxHost*);
using OfxGetNumberOfPluginsFn = int();
using OfxGetPluginFn = OfxPlugin*(int nth);

// Eighteen slots in a fixed order: the single setters, then the N setters, then the single
// getters, then the N getters, each group as pointer, string, double, int, followed by reset and
// dimension. A plug-in calls by slot position, so reordering these fields breaks every call
// without any compile error on its side.
struct OfxPropertySuiteV1 {
  // In the single-value slots the int is the index. In the N slots it is the count of values in
  // the array.
  OfxStatus (*propSetPointer)(OfxPropertySetHandle, const char*, int, void*);
  OfxStatus (*propSetString)(OfxPropertySetHandle, const char*, int, const char*);
  OfxStatus (*propSetDouble)(OfxPropertySetHandle, const char*, int, double);
  OfxStatus (*propSetInt)(OfxPropertySetHandle, const char*, int, int);
  OfxStatus (*propSetPointerN)(OfxPropertySetHandle, const char*, int, void* const*);
  OfxStatus (*propSetStringN)(OfxPropertySetHandle, const char*, int, const char* const*);
  OfxStatus (*propSetDoubleN)(OfxPropertySetHandle, const char*, int, const double*);
  OfxStatus (*propSetIntN)(OfxPropertySetHandle, const char*, int, const int*);
  OfxStatus (*propGetPointer)(OfxPropertySetHandle, const char*, int, void**);
  OfxStatus (*propGetString)(OfxPropertySetHandle, const char*, int, char**);
  OfxStatus (*propGetDouble)(OfxPropertySetHandle, const char*, int, double*);
  OfxStatus (*propGetInt)(OfxPropertySetHandle, const char*, int, int*);
  OfxStatus (*propGetPointerN)(OfxPropertySetHandle, const char*, int, void**);
  OfxStatus (*propGetStringN)(OfxPropertySetHandle, const char*, int, char**);
  OfxStatus (*propGetDoubleN)(OfxPropertySetHandle, const char*, int, double*);
  OfxStatus (*propGetIntN)(OfxPropertySetHandle, const char*, int, int*);
  OfxStatus (*propReset)(OfxPropertySetHandle, const char*);
  OfxStatus (*propGetDimension)(OfxPropertySetHandle, const char*, int*);
};

// Thirteen slots. A property set handle from clipGetImage must later go back through
// clipReleaseImage.
struct OfxImageEffectSuiteV1 {
  OfxStatus (*getPropertySet)(OfxImageEffectHandle, OfxPropertySetHandle*);
  OfxStatus (*getParamSet)(OfxImageEffectHandle, OfxParamSetHandle*);
  OfxStatus (*clipDefine)(OfxImageEffectHandle, const char*, OfxPropertySetHandle*);
  OfxStatus (*clipGetHandle)(OfxImageEffectHandle, const char*, OfxImageClipHandle*, OfxPropertySetHandle*);
  OfxStatus (*clipGetPropertySet)(OfxImageClipHandle, OfxPropertySetHandle*);
  OfxStatus (*clipGetImage)(OfxImageClipHandle, OfxTime, const OfxRectD*, OfxPropertySetHandle*);
  OfxStatus (*clipReleaseImage)(OfxPropertySetHandle);
  OfxStatus (*clipGetRegionOfDefinition)(OfxImageClipHandle, OfxTime, OfxRectD*);
  // Returns a plain int rather than a status; nonzero asks the plug-in to stop.
  int (*abort)(OfxImageEffectHandle);
  // Gives out a handle, not an address. The address comes only from imageMemoryLock.
  OfxStatus (*imageMemoryAlloc)(OfxImageEffectHandle, size_t, OfxImageMemoryHandle*);
  OfxStatus (*imageMemoryFree)(OfxImageMemoryHandle);
  OfxStatus (*imageMemoryLock)(OfxImageMemoryHandle, void**);
  OfxStatus (*imageMemoryUnlock)(OfxImageMemoryHandle);
};

// Parameter suite of eighteen slots. The value slots are variadic because the number and type of
// values depend on the parameter's type.
struct OfxParameterSuiteV1 {
  OfxStatus (*paramDefine)(OfxParamSetHandle, const char*, const char*, OfxPropertySetHandle*);
  OfxStatus (*paramGetHandle)(OfxParamSetHandle, const char*, OfxParamHandle*, OfxPropertySetHandle*);
  OfxStatus (*paramSetGetPropertySet)(OfxParamSetHandle, OfxPropertySetHandle*);
  OfxStatus (*paramGetPropertySet)(OfxParamHandle, OfxPropertySetHandle*);
  // The trailing arguments are one output pointer per dimension, such as two double pointers for a
  // 2D double. No count is passed, so caller and host must agree on the type.
  OfxStatus (*paramGetValue)(OfxParamHandle, ...);
  OfxStatus (*paramGetValueAtTime)(OfxParamHandle, OfxTime, ...);
  OfxStatus (*paramGetDerivative)(OfxParamHandle, OfxTime, ...);
  // Integrates over the interval between the two times; the trailing arguments are output
  // pointers, one per dimension.
  OfxStatus (*paramGetIntegral)(OfxParamHandle, OfxTime, OfxTime, ...);
  // Takes values, not pointers. Integer, boolean and choice values travel as int, and doubles as
  // double.
  OfxStatus (*paramSetValue)(OfxParamHandle, ...);
  OfxStatus (*paramSetValueAtTime)(OfxParamHandle, OfxTime, ...);
  OfxStatus (*paramGetNumKeys)(OfxParamHandle, unsigned int*);
  OfxStatus (*paramGetKeyTime)(OfxParamHandle, unsigned int, OfxTime*);
  // The int is a direction: zero for an exact match, positive for the next key, negative for the
  // previous one.
  OfxStatus (*paramGetKeyIndex)(OfxParamHandle, OfxTime, int, int*);
  OfxStatus (*paramDeleteKey)(OfxParamHandle, OfxTime);
  OfxStatus (*paramDeleteAllKeys)(OfxParamHandle);
  OfxStatus (*paramCopy)(OfxParamHandle, OfxParamHandle, OfxTime, const OfxRangeD*);
  OfxStatus (*paramEditBegin)(OfxParamSetHandle, const char*);
  OfxStatus (*paramEditEnd)(OfxParamSetHandle);
};

// Nine slots: the thread launcher, three queries, then five mutex calls.
struct OfxMultiThreadSuiteV1 {
  // The thread function runs once for each index from 0 up to the count.
  OfxStatus (*multiThread)(OfxThreadFunctionV1*, unsigned int, void*);
  OfxStatus (*multiThreadNumCPUs)(unsigned int*);
  OfxStatus (*multiThreadIndex)(unsigned int*);
  int (*multiThreadIsSpawnedThread)();
  // The int is the number of times the new mutex starts locked.
  OfxStatus (*mutexCreate)(OfxMutexHandle*, int);
  OfxStatus (*mutexDestroy)(const OfxMutexHandle);
  OfxStatus (*mutexLock)(const OfxMutexHandle);
  OfxStatus (*mutexUnLock)(const OfxMutexHandle);
  OfxStatus (*mutexTryLock)(const OfxMutexHandle);
};

// The first argument is an instance handle; memoryFree takes the address that memoryAlloc
// returned.
struct OfxMemorySuiteV1 {
  OfxStatus (*memoryAlloc)(void*, size_t, void**);
  OfxStatus (*memoryFree)(void*);
};

// Version 2 begins with version 1's one slot, so one table serves both.
struct OfxMessageSuiteV2 {
  // Takes a message type, an id and a printf-style format followed by its arguments.
  OfxStatus (*message)(void*, const char*, const char*, const char*, ...);
  OfxStatus (*setPersistentMessage)(void*, const char*, const char*, const char*, ...);
  OfxStatus (*clearPersistentMessage)(void*);
};

// Versions 1 and 2 differ only in progressStart, which in version 2 takes an extra string id.
struct OfxProgressSuiteV1 {
  OfxStatus (*progressStart)(void*, const char*);
  OfxStatus (*progressUpdate)(void*, double);
  OfxStatus (*progressEnd)(void*);
};
struct OfxProgressSuiteV2 {
  OfxStatus (*progressStart)(void*, const char*, const char*);
  OfxStatus (*progressUpdate)(void*, double);
  OfxStatus (*progressEnd)(void*);
};

// Three slots for reading the current time, moving it and reading the time bounds.
struct OfxTimeLineSuiteV1 {
  OfxStatus (*getTime)(void*, double*);
  OfxStatus (*gotoTime)(void*, double);
  OfxStatus (*getTimeBounds)(void*, double*, double*);
};

// swapBuffers, redraw and the interact's property set.
struct OfxInteractSuiteV1 {
  OfxStatus (*interactSwapBuffers)(OfxInteractHandle);
  OfxStatus (*interactRedraw)(OfxInteractHandle);
  OfxStatus (*interactGetPropertySet)(OfxInteractHandle, OfxPropertySetHandle*);
};

// The draw suite's enums are 4-byte C enums; plain ints carry them here.
struct OfxDrawSuiteV1 {
  // The int selects a standard colour, and the colour is written through the pointer.
  OfxStatus (*getColour)(OfxDrawContextHandle, int, OfxRGBAColourF*);
  OfxStatus (*setColour)(OfxDrawContextHandle, const OfxRGBAColourF*);
  OfxStatus (*setLineWidth)(OfxDrawContextHandle, float);
  OfxStatus (*setLineStipple)(OfxDrawContextHandle, int);
  // Takes a primitive number, an array of points and the count of points.
  OfxStatus (*draw)(OfxDrawContextHandle, int, const OfxPointD*, int);
  // The int is the text alignment.
  OfxStatus (*drawText)(OfxDrawContextHandle, const char*, const OfxPointD*, int);
};

}  // extern "C"

// Layouts as measured for 64-bit targets.
static_assert(sizeof(OfxPlugin) == 48 && offsetof(OfxPlugin, apiVersion) == 8 &&
              offsetof(OfxPlugin, pluginIdentifier) == 16 && offsetof(OfxPlugin, pluginVersionMajor) == 24 &&
              offsetof(OfxPlugin, pluginVersionMinor) == 28 && offsetof(OfxPlugin, setHost) == 32 &&
              offsetof(OfxPlugin, mainEntry) == 40);
// Two eight-byte fields: the property set handle and the fetchSuite pointer.
static_assert(sizeof(OfxHost) == 16 && offsetof(OfxHost, fetchSuite) == 8);
// Each suite holds only function pointers, so its size is eight bytes times its slot count. The
// property suite's 18 slots give 144 and the draw suite's 6 give 48, so adding or dropping a slot
// here stops the build.
static_assert(sizeof(OfxPropertySuiteV1) == 144 && sizeof(OfxImageEffectSuiteV1) == 104 &&
              sizeof(OfxParameterSuiteV1) == 144 && sizeof(OfxMultiThreadSuiteV1) == 72 &&
              sizeof(OfxMemorySuiteV1) == 16 && sizeof(OfxMessageSuiteV2) == 24 && sizeof(OfxProgressSuiteV1) == 24 &&
              sizeof(OfxProgressSuiteV2) == 24 && sizeof(OfxTimeLineSuiteV1) == 24 && sizeof(OfxInteractSuiteV1) == 24 &&
              sizeof(OfxDrawSuiteV1) == 48);

// ---- Status codes ----
inline constexpr OfxStatus kOfxStatOK = 0;
// The codes from 0 to 14 run consecutively, and mainEntry and every suite slot return one of them.
inline constexpr OfxStatus kOfxStatFailed = 1;
inline constexpr OfxStatus kOfxStatErrFatal = 2;
inline constexpr OfxStatus kOfxStatErrUnknown = 3;
inline constexpr OfxStatus kOfxStatErrMissingHostFeature = 4;
inline constexpr OfxStatus kOfxStatErrUnsupported = 5;
inline constexpr OfxStatus kOfxStatErrExists = 6;
inline constexpr OfxStatus kOfxStatErrFormat = 7;
// Returned when an allocation fails.
inline constexpr OfxStatus kOfxStatErrMemory = 8;
inline constexpr OfxStatus kOfxStatErrBadHandle = 9;
inline constexpr OfxStatus kOfxStatErrBadIndex = 10;
inline constexpr OfxStatus kOfxStatErrValue = 11;
// The message suite answers a question-type message with this code.
inline constexpr OfxStatus kOfxStatReplyYes = 12;
inline constexpr OfxStatus kOfxStatReplyNo = 13;
// For Load and the Begin and End actions the host treats this reply as success.
inline constexpr OfxStatus kOfxStatReplyDefault = 14;
// Stands outside the consecutive run of codes.
inline constexpr OfxStatus kOfxStatErrImageFormat = 1000;

// ---- Strings the host speaks (each value is the C name without its leading k, unless noted) ----
inline constexpr const char kImageEffectPluginApi[] = "OfxImageEffectPluginAPI";
// Name of the clip whose region of definition seeds GetRegionOfDefinition's output.
inline constexpr const char kSourceClip[] = "Source";
// The output clip gets no preferred-colourspaces entry in the clip preferences.
inline constexpr const char kOutputClip[] = "Output";

// Only these two contexts are described. Any other context the plug-in lists is skipped.
inline constexpr const char kContextFilter[] = "OfxImageEffectContextFilter";
inline constexpr const char kContextGeneral[] = "OfxImageEffectContextGeneral";
// Depth of a clip with no image connected.
inline constexpr const char kBitDepthNone[] = "OfxBitDepthNone";
inline constexpr const char kBitDepthByte[] = "OfxBitDepthByte";
inline constexpr const char kBitDepthShort[] = "OfxBitDepthShort";
inline constexpr const char kBitDepthFloat[] = "OfxBitDepthFloat";
inline constexpr const char kComponentRGBA[] = "OfxImageComponentRGBA";
inline constexpr const char kComponentAlpha[] = "OfxImageComponentAlpha";
// Components of a clip with no image connected.
inline constexpr const char kComponentNone[] = "OfxImageComponentNone";
// An image's premultiplied flag chooses between these two values.
inline constexpr const char kPreMultiplied[] = "OfxImageAlphaPremultiplied";
inline constexpr const char kUnPreMultiplied[] = "OfxImageAlphaUnPremultiplied";
inline constexpr const char kFieldNone[] = "OfxFieldNone";
inline constexpr const char kFieldBoth[] = "OfxFieldBoth";
// Render thread-safety values. The instance-safe value is the effect descriptor's default.
inline constexpr const char kRenderFullySafe[] = "OfxImageEffectRenderFullySafe";
inline constexpr const char kRenderInstanceSafe[] = "OfxImageEffectRenderInstanceSafe";
inline constexpr const char kChangeUserEdited[] = "OfxChangeUserEdited";
inline constexpr const char kChangePluginEdited[] = "OfxChangePluginEdited";
// The type of a parameter descriptor. Instances replace it with the next value.
inline constexpr const char kTypeParameter[] = "OfxTypeParameter";
inline constexpr const char kTypeParameterInstance[] = "OfxTypeParameterInstance";
inline constexpr const char kTypeClip[] = "OfxTypeClip";
inline constexpr const char kMessageError[] = "OfxMessageError";

// The nine parameter types that paramDefine accepts. Any other type string is refused as unknown.
inline constexpr const char kParamTypeDouble[] = "OfxParamTypeDouble";
inline constexpr const char kParamTypeDouble2D[] = "OfxParamTypeDouble2D";
inline constexpr const char kParamTypeInteger[] = "OfxParamTypeInteger";
inline constexpr const char kParamTypeBoolean[] = "OfxParamTypeBoolean";
inline constexpr const char kParamTypeChoice[] = "OfxParamTypeChoice";
inline constexpr const char kParamTypeString[] = "OfxParamTypeString";
inline constexpr const char kParamTypeGroup[] = "OfxParamTypeGroup";
inline constexpr const char kParamTypePage[] = "OfxParamTypePage";
inline constexpr const char kParamTypePushButton[] = "OfxParamTypePushButton";

// Actions.
inline constexpr const char kActionLoad[] = "OfxActionLoad";
inline constexpr const char kActionUnload[] = "OfxActionUnload";
inline constexpr const char kActionDescribe[] = "OfxActionDescribe";
// The only action in which clips and parameters may be defined.
inline constexpr const char kActionDescribeInContext[] = "OfxImageEffectActionDescribeInContext";
inline constexpr const char kActionCreateInstance[] = "OfxActionCreateInstance";
inline constexpr const char kActionDestroyInstance[] = "OfxActionDestroyInstance";
inline constexpr const char kActionBeginInstanceChanged[] = "OfxActionBeginInstanceChanged";
inline constexpr const char kActionInstanceChanged[] = "OfxActionInstanceChanged";
inline constexpr const char kActionEndInstanceChanged[] = "OfxActionEndInstanceChanged";
inline constexpr const char kActionGetRegionOfDefinition[] = "OfxImageEffectActionGetRegionOfDefinition";
inline constexpr const char kActionGetRegionsOfInterest[] = "OfxImageEffectActionGetRegionsOfInterest";
inline constexpr const char kActionIsIdentity[] = "OfxImageEffectActionIsIdentity";
// paramGetValue is flagged inside this action and the other render-thread actions.
inline constexpr const char kActionRender[] = "OfxImageEffectActionRender";
inline constexpr const char kActionBeginSequenceRender[] = "OfxImageEffectActionBeginSequenceRender";
inline constexpr const char kActionEndSequenceRender[] = "OfxImageEffectActionEndSequenceRender";
inline constexpr const char kActionGetClipPreferences[] = "OfxImageEffectActionGetClipPreferences";
inline constexpr const char kActionGetTimeDomain[] = "OfxImageEffectActionGetTimeDomain";
// Parameter writes are allowed in any action whose name starts with the interact prefix, including
// this one.
inline constexpr const char kInteractActionDraw[] = "OfxInteractActionDraw";

}  // namespace smeartrace::ofx_host
