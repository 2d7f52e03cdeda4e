// Our declarations of the OpenFX C API, written from the published facts of its binary interface:
// the entry points and the records they exchange, the suites as tables of functions in their slot
// order, the status codes, and the action, property and value strings the plug-in uses.
#pragma once

#include <cstddef>

extern "C" {

using OfxStatus = int;
using OfxTime = double;

// Only declared, never defined here: the host owns these objects, and the plug-in sees them only
// through the handle pointers below.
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

using OfxPluginEntryPoint = OfxStatus(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                                      OfxPropertySetHandle outArgs);
using OfxThreadFunctionV1 = void(unsigned int threadIndex, unsigned int threadMax, void* customArg);

// The record handed to setHost; fetchSuite looks a suite up by its name and version and gives back
// a pointer to its function table, or null when the host lacks it.
struct OfxHost {
  OfxPropertySetHandle host;
  const void* (*fetchSuite)(OfxPropertySetHandle host, const char* suiteName, int suiteVersion);
};

// The record the binary hands the host for each effect; pluginApi and apiVersion take
// kOfxImageEffectPluginApi and kOfxImageEffectPluginApiVersion.
struct OfxPlugin {
  const char* pluginApi;
  int apiVersion;
  const char* pluginIdentifier;
  unsigned int pluginVersionMajor;
  unsigned int pluginVersionMinor;
  // The host calls it before any action, so the record is in place when the load action fetches
  // the suites.
  void (*setHost)(OfxHost* host);
  // Every action arrives here: the action string names it, handle is the effect or descriptor it
  // concerns, and inArgs and outArgs carry its arguments and results as property sets, either of
  // which may be null for actions without them.
  OfxPluginEntryPoint* mainEntry;
};

struct OfxRangeI { int min, max; };
struct OfxRangeD { double min, max; };
struct OfxPointI { int x, y; };
struct OfxPointD { double x, y; };
// x1, y1 is the lower-left corner and x2, y2 the upper-right, which is why PathDataGrid takes y2
// as the top.
struct OfxRectI { int x1, y1, x2, y2; };
struct OfxRectD { double x1, y1, x2, y2; };
struct OfxRGBAColourF { float r, g, b, a; };

// A host fills this table and the plug-in calls through it by position, so the members must stay
// in this order and count; one slot out of place calls the wrong function with the wrong
// arguments.
struct OfxPropertySuiteV1 {
  // The index picks one element of a property with several values, such as 2 for x2 of a rectangle
  // property held as x1, y1, x2, y2.
  OfxStatus (*propSetPointer)(OfxPropertySetHandle properties, const char* property, int index, void* value);
  OfxStatus (*propSetString)(OfxPropertySetHandle properties, const char* property, int index, const char* value);
  OfxStatus (*propSetDouble)(OfxPropertySetHandle properties, const char* property, int index, double value);
  OfxStatus (*propSetInt)(OfxPropertySetHandle properties, const char* property, int index, int value);
  // The N forms set or get count elements starting at index 0 in one call, from or into an array
  // the caller provides.
  OfxStatus (*propSetPointerN)(OfxPropertySetHandle properties, const char* property, int count, void* const* value);
  OfxStatus (*propSetStringN)(OfxPropertySetHandle properties, const char* property, int count,
                              const char* const* value);
  OfxStatus (*propSetDoubleN)(OfxPropertySetHandle properties, const char* property, int count, const double* value);
  OfxStatus (*propSetIntN)(OfxPropertySetHandle properties, const char* property, int count, const int* value);
  OfxStatus (*propGetPointer)(OfxPropertySetHandle properties, const char* property, int index, void** value);
  // The string comes back as a pointer into storage the host keeps, so the caller reads or copies
  // it and never frees it.
  OfxStatus (*propGetString)(OfxPropertySetHandle properties, const char* property, int index, char** value);
  OfxStatus (*propGetDouble)(OfxPropertySetHandle properties, const char* property, int index, double* value);
  OfxStatus (*propGetInt)(OfxPropertySetHandle properties, const char* property, int index, int* value);
  OfxStatus (*propGetPointerN)(OfxPropertySetHandle properties, const char* property, int count, void** value);
  OfxStatus (*propGetStringN)(OfxPropertySetHandle properties, const char* property, int count, char** value);
  OfxStatus (*propGetDoubleN)(OfxPropertySetHandle properties, const char* property, int count, double* value);
  OfxStatus (*propGetIntN)(OfxPropertySetHandle properties, const char* property, int count, int* value);
  OfxStatus (*propReset)(OfxPropertySetHandle properties, const char* property);
  // Gives how many elements the property holds, for sizing an array before a getN call.
  OfxStatus (*propGetDimension)(OfxPropertySetHandle properties, const char* property, int* count);
};

struct OfxImageEffectSuiteV1 {
  OfxStatus (*getPropertySet)(OfxImageEffectHandle imageEffect, OfxPropertySetHandle* propHandle);
  OfxStatus (*getParamSet)(OfxImageEffectHandle imageEffect, OfxParamSetHandle* paramSet);
  OfxStatus (*clipDefine)(OfxImageEffectHandle imageEffect, const char* name, OfxPropertySetHandle* propertySet);
  // The last argument may be null when the clip's property set is not wanted, as the instance code
  // passes it.
  OfxStatus (*clipGetHandle)(OfxImageEffectHandle imageEffect, const char* name, OfxImageClipHandle* clip,
                             OfxPropertySetHandle* propertySet);
  OfxStatus (*clipGetPropertySet)(OfxImageClipHandle clip, OfxPropertySetHandle* propHandle);
  // A null region asks for the whole image; each image fetched is a property set that must be
  // given back through clipReleaseImage.
  OfxStatus (*clipGetImage)(OfxImageClipHandle clip, OfxTime time, const OfxRectD* region,
                            OfxPropertySetHandle* imageHandle);
  OfxStatus (*clipReleaseImage)(OfxPropertySetHandle imageHandle);
  OfxStatus (*clipGetRegionOfDefinition)(OfxImageClipHandle clip, OfxTime time, OfxRectD* bounds);
  // Returns nonzero when the host wants the current render stopped, so long renders can poll it
  // between tasks.
  int (*abort)(OfxImageEffectHandle imageEffect);
  // Host memory: allocated as a handle, locked to get a pointer for use, unlocked, then freed.
  OfxStatus (*imageMemoryAlloc)(OfxImageEffectHandle instanceHandle, size_t nBytes,
                                OfxImageMemoryHandle* memoryHandle);
  OfxStatus (*imageMemoryFree)(OfxImageMemoryHandle memoryHandle);
  OfxStatus (*imageMemoryLock)(OfxImageMemoryHandle memoryHandle, void** returnedPtr);
  OfxStatus (*imageMemoryUnlock)(OfxImageMemoryHandle memoryHandle);
};

// The value functions take the parameter type's value arguments after the ones named here.
struct OfxParameterSuiteV1 {
  // paramDefine is for describe actions; instances reach the same parameters through
  // paramGetHandle by name.
  OfxStatus (*paramDefine)(OfxParamSetHandle paramSet, const char* paramType, const char* name,
                           OfxPropertySetHandle* propertySet);
  OfxStatus (*paramGetHandle)(OfxParamSetHandle paramSet, const char* name, OfxParamHandle* param,
                              OfxPropertySetHandle* propertySet);
  OfxStatus (*paramSetGetPropertySet)(OfxParamSetHandle paramSet, OfxPropertySetHandle* propHandle);
  OfxStatus (*paramGetPropertySet)(OfxParamHandle param, OfxPropertySetHandle* propHandle);
  // For a double parameter the trailing argument is one double pointer, for a 2D double two; the
  // set forms take the values themselves instead of pointers.
  OfxStatus (*paramGetValue)(OfxParamHandle paramHandle, ...);
  OfxStatus (*paramGetValueAtTime)(OfxParamHandle paramHandle, OfxTime time, ...);
  OfxStatus (*paramGetDerivative)(OfxParamHandle paramHandle, OfxTime time, ...);
  OfxStatus (*paramGetIntegral)(OfxParamHandle paramHandle, OfxTime time1, OfxTime time2, ...);
  OfxStatus (*paramSetValue)(OfxParamHandle paramHandle, ...);
  OfxStatus (*paramSetValueAtTime)(OfxParamHandle paramHandle, OfxTime time, ...);
  OfxStatus (*paramGetNumKeys)(OfxParamHandle paramHandle, unsigned int* numberOfKeys);
  OfxStatus (*paramGetKeyTime)(OfxParamHandle paramHandle, unsigned int nthKey, OfxTime* time);
  OfxStatus (*paramGetKeyIndex)(OfxParamHandle paramHandle, OfxTime time, int direction, int* index);
  OfxStatus (*paramDeleteKey)(OfxParamHandle paramHandle, OfxTime time);
  OfxStatus (*paramDeleteAllKeys)(OfxParamHandle paramHandle);
  OfxStatus (*paramCopy)(OfxParamHandle paramTo, OfxParamHandle paramFrom, OfxTime dstOffset,
                         const OfxRangeD* frameRange);
  // Every paramEditBegin needs its paramEditEnd on the same set; the name labels the grouped
  // change.
  OfxStatus (*paramEditBegin)(OfxParamSetHandle paramSet, const char* name);
  OfxStatus (*paramEditEnd)(OfxParamSetHandle paramSet);
};

struct OfxMultiThreadSuiteV1 {
  // Runs func on nThreads threads with indices 0 to nThreads minus one and returns after they
  // finish; HostThreads passes a job on its own stack, so it relies on that return coming only
  // when every thread is done.
  OfxStatus (*multiThread)(OfxThreadFunctionV1 func, unsigned int nThreads, void* customArg);
  OfxStatus (*multiThreadNumCPUs)(unsigned int* nCPUs);
  OfxStatus (*multiThreadIndex)(unsigned int* threadIndex);
  // Nonzero on a thread the suite itself spawned, where HostThreads::Usable refuses to ask for
  // more.
  int (*multiThreadIsSpawnedThread)(void);
  // lockCount is the mutex's initial lock count, so 0 creates it unlocked.
  OfxStatus (*mutexCreate)(OfxMutexHandle* mutex, int lockCount);
  OfxStatus (*mutexDestroy)(const OfxMutexHandle mutex);
  OfxStatus (*mutexLock)(const OfxMutexHandle mutex);
  OfxStatus (*mutexUnLock)(const OfxMutexHandle mutex);
  OfxStatus (*mutexTryLock)(const OfxMutexHandle mutex);
};

// Not among the tables HostSuites keeps.
struct OfxMemorySuiteV1 {
  OfxStatus (*memoryAlloc)(void* handle, size_t nBytes, void** allocatedData);
  OfxStatus (*memoryFree)(void* allocatedData);
};

struct OfxMessageSuiteV1 {
  // format is printf-style, so user text holding a percent sign must be passed as an argument to
  // "%s" rather than as the format itself.
  OfxStatus (*message)(void* handle, const char* messageType, const char* messageId, const char* format, ...);
};

// Its first slot matches V1's message, but the two persistent-message functions exist only in this
// version; HostSuites keeps the V1 table.
struct OfxMessageSuiteV2 {
  OfxStatus (*message)(void* handle, const char* messageType, const char* messageId, const char* format, ...);
  OfxStatus (*setPersistentMessage)(void* handle, const char* messageType, const char* messageId,
                                    const char* format, ...);
  OfxStatus (*clearPersistentMessage)(void* handle);
};

struct OfxProgressSuiteV1 {
  OfxStatus (*progressStart)(void* effectInstance, const char* label);
  OfxStatus (*progressUpdate)(void* effectInstance, double progress);
  OfxStatus (*progressEnd)(void* effectInstance);
};

// Differs from V1 only in the extra messageid given to progressStart; HostSuites keeps V1.
struct OfxProgressSuiteV2 {
  OfxStatus (*progressStart)(void* effectInstance, const char* message, const char* messageid);
  OfxStatus (*progressUpdate)(void* effectInstance, double progress);
  OfxStatus (*progressEnd)(void* effectInstance);
};

// Lets an overlay ask the host to redraw it or swap buffers, and reach its property set.
struct OfxInteractSuiteV1 {
  OfxStatus (*interactSwapBuffers)(OfxInteractHandle interactInstance);
  OfxStatus (*interactRedraw)(OfxInteractHandle interactInstance);
  OfxStatus (*interactGetPropertySet)(OfxInteractHandle interactInstance, OfxPropertySetHandle* property);
};

// These values cross the C boundary as plain ints, so each must keep the number shown here.
enum OfxStandardColour {
  kOfxStandardColourOverlayBackground = 0,
  kOfxStandardColourOverlayActive = 1,
  kOfxStandardColourOverlaySelected = 2,
  kOfxStandardColourOverlayDeselected = 3,
  kOfxStandardColourOverlayMarqueeFG = 4,
  kOfxStandardColourOverlayMarqueeBG = 5,
  kOfxStandardColourOverlayText = 6,
};

enum OfxDrawLineStipplePattern {
  kOfxDrawLineStipplePatternSolid = 0,
  kOfxDrawLineStipplePatternDot = 1,
  kOfxDrawLineStipplePatternDash = 2,
  kOfxDrawLineStipplePatternAltDash = 3,
  kOfxDrawLineStipplePatternDotDash = 4,
};

enum OfxDrawPrimitive {
  kOfxDrawPrimitiveLines = 0,
  kOfxDrawPrimitiveLineStrip = 1,
  kOfxDrawPrimitiveLineLoop = 2,
  kOfxDrawPrimitiveRectangle = 3,
  kOfxDrawPrimitivePolygon = 4,
  kOfxDrawPrimitiveEllipse = 5,
};

// Flags combined with bitwise or: CenterH is Left plus Right, 1 | 2 = 3, and CenterV is Top plus
// Baseline, 4 | 16 = 20.
enum OfxDrawTextAlignment {
  kOfxDrawTextAlignmentLeft = 1,
  kOfxDrawTextAlignmentRight = 2,
  kOfxDrawTextAlignmentTop = 4,
  kOfxDrawTextAlignmentBottom = 8,
  kOfxDrawTextAlignmentBaseline = 16,
  kOfxDrawTextAlignmentCenterH = 3,
  kOfxDrawTextAlignmentCenterV = 20,
};

struct OfxDrawSuiteV1 {
  OfxStatus (*getColour)(OfxDrawContextHandle context, OfxStandardColour std_colour, OfxRGBAColourF* colour);
  OfxStatus (*setColour)(OfxDrawContextHandle context, const OfxRGBAColourF* colour);
  OfxStatus (*setLineWidth)(OfxDrawContextHandle context, float width);
  OfxStatus (*setLineStipple)(OfxDrawContextHandle context, OfxDrawLineStipplePattern pattern);
  // point_count is the number of OfxPointD entries in points.
  OfxStatus (*draw)(OfxDrawContextHandle context, OfxDrawPrimitive primitive, const OfxPointD* points,
                    int point_count);
  // alignment takes OfxDrawTextAlignment values, passed as int so combined flags fit.
  OfxStatus (*drawText)(OfxDrawContextHandle context, const char* text, const OfxPointD* pos, int alignment);
};

}  // extern "C"

// Status codes.
inline constexpr OfxStatus kOfxStatOK = 0;
// Every code other than kOfxStatOK is a failure or a reply; the instance code compares results
// against kOfxStatOK.
inline constexpr OfxStatus kOfxStatFailed = 1;
inline constexpr OfxStatus kOfxStatErrFatal = 2;
inline constexpr OfxStatus kOfxStatErrUnknown = 3;
inline constexpr OfxStatus kOfxStatErrMissingHostFeature = 4;
inline constexpr OfxStatus kOfxStatErrUnsupported = 5;
inline constexpr OfxStatus kOfxStatErrExists = 6;
inline constexpr OfxStatus kOfxStatErrFormat = 7;
inline constexpr OfxStatus kOfxStatErrMemory = 8;
inline constexpr OfxStatus kOfxStatErrBadHandle = 9;
inline constexpr OfxStatus kOfxStatErrBadIndex = 10;
inline constexpr OfxStatus kOfxStatErrValue = 11;
inline constexpr OfxStatus kOfxStatReplyYes = 12;
inline constexpr OfxStatus kOfxStatReplyNo = 13;
// Tells the host to do its own default handling, the reply InstanceChanged gives for a parameter
// it does not handle.
inline constexpr OfxStatus kOfxStatReplyDefault = 14;
inline constexpr OfxStatus kOfxStatErrImageFormat = 1000;

inline constexpr int kOfxImageEffectPluginApiVersion = 1;
// INT_MAX and INT_MIN for range properties with no bound; the minimum is written as -2147483647 -
// 1 because the literal 2147483648 does not fit in int and negating it would give a wider type.
inline constexpr int kOfxFlagInfiniteMax = 2147483647;
inline constexpr int kOfxFlagInfiniteMin = -2147483647 - 1;

// Strings: each value is the name without its leading "k", except where the API fixes another.
#define SMEARTRACE_OFX_STRING(name) inline constexpr char k##name[] = #name
// The second form is for strings whose value is not the constant's name without its k, such as
// kOfxImageEffectPropSupportsMultipleClipDepths, whose value drops "Supports".
#define SMEARTRACE_OFX_STRING_VALUE(name, value) inline constexpr char name[] = value

// Both macros make inline constexpr arrays, so each name has one definition across every
// translation unit that includes this header; both are undefined at the end so they do not reach
// includers.
SMEARTRACE_OFX_STRING_VALUE(kOfxImageEffectPluginApi, "OfxImageEffectPluginAPI");
SMEARTRACE_OFX_STRING_VALUE(kOfxImageEffectSimpleSourceClipName, "Source");
SMEARTRACE_OFX_STRING_VALUE(kOfxImageEffectOutputClipName, "Output");
SMEARTRACE_OFX_STRING_VALUE(kOfxImagePreMultiplied, "OfxImageAlphaPremultiplied");
SMEARTRACE_OFX_STRING_VALUE(kOfxImageUnPreMultiplied, "OfxImageAlphaUnPremultiplied");
SMEARTRACE_OFX_STRING_VALUE(kOfxImageEffectPropSupportsMultipleClipDepths, "OfxImageEffectPropMultipleClipDepths");
SMEARTRACE_OFX_STRING_VALUE(kOfxImageEffectPropProjectPixelAspectRatio, "OfxImageEffectPropPixelAspectRatio");
SMEARTRACE_OFX_STRING_VALUE(kOfxImageFieldNone, "OfxFieldNone");
SMEARTRACE_OFX_STRING_VALUE(kOfxImageFieldLower, "OfxFieldLower");
SMEARTRACE_OFX_STRING_VALUE(kOfxImageFieldUpper, "OfxFieldUpper");

// Suites.
SMEARTRACE_OFX_STRING(OfxPropertySuite);
// Suite names as fetchSuite expects them; with the version number they pick the table.
SMEARTRACE_OFX_STRING(OfxImageEffectSuite);
SMEARTRACE_OFX_STRING(OfxParameterSuite);
SMEARTRACE_OFX_STRING(OfxMultiThreadSuite);
SMEARTRACE_OFX_STRING(OfxMemorySuite);
SMEARTRACE_OFX_STRING(OfxMessageSuite);
SMEARTRACE_OFX_STRING(OfxProgressSuite);
SMEARTRACE_OFX_STRING(OfxInteractSuite);
SMEARTRACE_OFX_STRING(OfxDrawSuite);

// Actions.
SMEARTRACE_OFX_STRING(OfxActionLoad);
// The host passes one of these as mainEntry's action; the plug-in matches by content, since the
// host's pointer is not this array.
SMEARTRACE_OFX_STRING(OfxActionUnload);
SMEARTRACE_OFX_STRING(OfxActionDescribe);
SMEARTRACE_OFX_STRING(OfxActionCreateInstance);
SMEARTRACE_OFX_STRING(OfxActionDestroyInstance);
SMEARTRACE_OFX_STRING(OfxActionBeginInstanceChanged);
SMEARTRACE_OFX_STRING(OfxActionInstanceChanged);
SMEARTRACE_OFX_STRING(OfxActionEndInstanceChanged);
SMEARTRACE_OFX_STRING(OfxActionPurgeCaches);
SMEARTRACE_OFX_STRING(OfxActionSyncPrivateData);
SMEARTRACE_OFX_STRING(OfxImageEffectActionDescribeInContext);
SMEARTRACE_OFX_STRING(OfxImageEffectActionGetRegionOfDefinition);
SMEARTRACE_OFX_STRING(OfxImageEffectActionGetRegionsOfInterest);
SMEARTRACE_OFX_STRING(OfxImageEffectActionIsIdentity);
SMEARTRACE_OFX_STRING(OfxImageEffectActionRender);
SMEARTRACE_OFX_STRING(OfxImageEffectActionBeginSequenceRender);
SMEARTRACE_OFX_STRING(OfxImageEffectActionEndSequenceRender);
SMEARTRACE_OFX_STRING(OfxImageEffectActionGetClipPreferences);
SMEARTRACE_OFX_STRING(OfxInteractActionDraw);
SMEARTRACE_OFX_STRING(OfxInteractActionPenMotion);
SMEARTRACE_OFX_STRING(OfxInteractActionPenDown);
SMEARTRACE_OFX_STRING(OfxInteractActionPenUp);
SMEARTRACE_OFX_STRING(OfxInteractActionKeyDown);
SMEARTRACE_OFX_STRING(OfxInteractActionKeyUp);
SMEARTRACE_OFX_STRING(OfxInteractActionKeyRepeat);
SMEARTRACE_OFX_STRING(OfxInteractActionGainFocus);
SMEARTRACE_OFX_STRING(OfxInteractActionLoseFocus);

// Contexts, depths, components.
SMEARTRACE_OFX_STRING(OfxImageEffectContextFilter);
// The filter context gives the effect the simple source and output clips named above.
SMEARTRACE_OFX_STRING(OfxImageEffectContextGeneral);
SMEARTRACE_OFX_STRING(OfxBitDepthNone);
SMEARTRACE_OFX_STRING(OfxBitDepthByte);
SMEARTRACE_OFX_STRING(OfxBitDepthShort);
SMEARTRACE_OFX_STRING(OfxBitDepthHalf);
SMEARTRACE_OFX_STRING(OfxBitDepthFloat);
SMEARTRACE_OFX_STRING(OfxImageComponentNone);
SMEARTRACE_OFX_STRING(OfxImageComponentRGBA);
SMEARTRACE_OFX_STRING(OfxImageComponentRGB);
SMEARTRACE_OFX_STRING(OfxImageComponentAlpha);
SMEARTRACE_OFX_STRING(OfxImageOpaque);
// Values of the render thread-safety property, from one render at a time for the whole plug-in, to
// one per instance, to any number at once.
SMEARTRACE_OFX_STRING(OfxImageEffectRenderUnsafe);
SMEARTRACE_OFX_STRING(OfxImageEffectRenderInstanceSafe);
SMEARTRACE_OFX_STRING(OfxImageEffectRenderFullySafe);
// Values of kOfxPropChangeReason: an edit by the user, by the plug-in itself, or a change of time.
SMEARTRACE_OFX_STRING(OfxChangeUserEdited);
SMEARTRACE_OFX_STRING(OfxChangePluginEdited);
SMEARTRACE_OFX_STRING(OfxChangeTime);
SMEARTRACE_OFX_STRING(OfxMessageFatal);
SMEARTRACE_OFX_STRING(OfxMessageError);
SMEARTRACE_OFX_STRING(OfxMessageWarning);
SMEARTRACE_OFX_STRING(OfxMessageMessage);
SMEARTRACE_OFX_STRING(OfxMessageLog);
// The kOfxPropType value InstanceChanged looks for to tell a parameter change from a change to
// something else.
SMEARTRACE_OFX_STRING(OfxTypeParameter);

// Parameter types and their values.
SMEARTRACE_OFX_STRING(OfxParamTypeDouble);
SMEARTRACE_OFX_STRING(OfxParamTypeDouble2D);
SMEARTRACE_OFX_STRING(OfxParamTypeInteger);
SMEARTRACE_OFX_STRING(OfxParamTypeBoolean);
SMEARTRACE_OFX_STRING(OfxParamTypeChoice);
SMEARTRACE_OFX_STRING(OfxParamTypeString);
SMEARTRACE_OFX_STRING(OfxParamTypeGroup);
SMEARTRACE_OFX_STRING(OfxParamTypePage);
SMEARTRACE_OFX_STRING(OfxParamTypePushButton);
// Plain doubles carry no coordinate meaning; XY absolute marks a 2D double as a position, and the
// canonical system gives its default in canonical coordinates.
SMEARTRACE_OFX_STRING(OfxParamDoubleTypePlain);
SMEARTRACE_OFX_STRING(OfxParamDoubleTypeXYAbsolute);
SMEARTRACE_OFX_STRING(OfxParamCoordinatesCanonical);
SMEARTRACE_OFX_STRING(OfxParamStringIsSingleLine);
SMEARTRACE_OFX_STRING(OfxParamStringIsMultiLine);

// Properties.
SMEARTRACE_OFX_STRING(OfxPropAPIVersion);
SMEARTRACE_OFX_STRING(OfxPropType);
SMEARTRACE_OFX_STRING(OfxPropName);
SMEARTRACE_OFX_STRING(OfxPropLabel);
SMEARTRACE_OFX_STRING(OfxPropShortLabel);
SMEARTRACE_OFX_STRING(OfxPropLongLabel);
SMEARTRACE_OFX_STRING(OfxPropPluginDescription);
SMEARTRACE_OFX_STRING(OfxPropVersion);
SMEARTRACE_OFX_STRING(OfxPropVersionLabel);
SMEARTRACE_OFX_STRING(OfxPropTime);
SMEARTRACE_OFX_STRING(OfxPropChangeReason);
// A pointer property the plug-in owns on each instance's property set; CreateInstance stores its
// Instance there and DestroyInstance deletes it and sets null.
SMEARTRACE_OFX_STRING(OfxPropInstanceData);
SMEARTRACE_OFX_STRING(OfxPropEffectInstance);
SMEARTRACE_OFX_STRING(OfxPropIsInteractive);
SMEARTRACE_OFX_STRING(OfxImageEffectPluginPropGrouping);
SMEARTRACE_OFX_STRING(OfxImageEffectPropSupportedContexts);
SMEARTRACE_OFX_STRING(OfxImageEffectPropSupportedPixelDepths);
SMEARTRACE_OFX_STRING(OfxImageEffectPropSupportedComponents);
SMEARTRACE_OFX_STRING(OfxImageEffectPluginPropSingleInstance);
SMEARTRACE_OFX_STRING(OfxImageEffectPluginRenderThreadSafety);
SMEARTRACE_OFX_STRING(OfxImageEffectPluginPropHostFrameThreading);
SMEARTRACE_OFX_STRING(OfxImageEffectPluginPropOverlayInteractV1);
SMEARTRACE_OFX_STRING(OfxImageEffectPluginPropOverlayInteractV2);
SMEARTRACE_OFX_STRING(OfxImageEffectPropSupportsMultiResolution);
SMEARTRACE_OFX_STRING(OfxImageEffectPropSupportsTiles);
SMEARTRACE_OFX_STRING(OfxImageEffectPropTemporalClipAccess);
SMEARTRACE_OFX_STRING(OfxImageEffectPluginPropFieldRenderTwiceAlways);
SMEARTRACE_OFX_STRING(OfxImageEffectPropSupportsMultipleClipPARs);
SMEARTRACE_OFX_STRING(OfxImageEffectPropSupportsOverlays);
SMEARTRACE_OFX_STRING(OfxImageEffectPropContext);
SMEARTRACE_OFX_STRING(OfxImageEffectPropPixelDepth);
SMEARTRACE_OFX_STRING(OfxImageEffectPropComponents);
SMEARTRACE_OFX_STRING(OfxImageEffectPropPreMultiplication);
// Per-axis scale of the image being rendered against full resolution, so a half-size proxy render
// has 0.5 in x and y.
SMEARTRACE_OFX_STRING(OfxImageEffectPropRenderScale);
SMEARTRACE_OFX_STRING(OfxImageEffectPropRenderWindow);
SMEARTRACE_OFX_STRING(OfxImageEffectPropFieldToRender);
// Rectangles in canonical coordinates, four doubles held as x1, y1, x2, y2.
SMEARTRACE_OFX_STRING(OfxImageEffectPropRegionOfDefinition);
SMEARTRACE_OFX_STRING(OfxImageEffectPropRegionOfInterest);
SMEARTRACE_OFX_STRING(OfxImageClipPropOptional);
SMEARTRACE_OFX_STRING(OfxImageClipPropIsMask);
SMEARTRACE_OFX_STRING(OfxImageClipPropConnected);
SMEARTRACE_OFX_STRING(OfxImagePropData);
SMEARTRACE_OFX_STRING(OfxImagePropBounds);
SMEARTRACE_OFX_STRING(OfxImagePropRowBytes);
// PathDataGrid reads this from the source clip and keeps 1.0 when it is missing or not positive.
SMEARTRACE_OFX_STRING(OfxImagePropPixelAspectRatio);
SMEARTRACE_OFX_STRING(OfxImagePropField);
SMEARTRACE_OFX_STRING(OfxParamPropType);
SMEARTRACE_OFX_STRING(OfxParamPropSecret);
SMEARTRACE_OFX_STRING(OfxParamPropHint);
SMEARTRACE_OFX_STRING(OfxParamPropScriptName);
SMEARTRACE_OFX_STRING(OfxParamPropParent);
SMEARTRACE_OFX_STRING(OfxParamPropEnabled);
SMEARTRACE_OFX_STRING(OfxParamPropDefault);
SMEARTRACE_OFX_STRING(OfxParamPropAnimates);
SMEARTRACE_OFX_STRING(OfxParamPropEvaluateOnChange);
SMEARTRACE_OFX_STRING(OfxParamPropMin);
SMEARTRACE_OFX_STRING(OfxParamPropMax);
SMEARTRACE_OFX_STRING(OfxParamPropDisplayMin);
SMEARTRACE_OFX_STRING(OfxParamPropDisplayMax);
SMEARTRACE_OFX_STRING(OfxParamPropIncrement);
SMEARTRACE_OFX_STRING(OfxParamPropDigits);
SMEARTRACE_OFX_STRING(OfxParamPropDoubleType);
SMEARTRACE_OFX_STRING(OfxParamPropDefaultCoordinateSystem);
SMEARTRACE_OFX_STRING(OfxParamPropStringMode);
SMEARTRACE_OFX_STRING(OfxParamPropGroupOpen);
// The size of one screen pixel in canonical coordinates, for keeping overlay handles a fixed size
// on screen.
SMEARTRACE_OFX_STRING(OfxInteractPropPixelScale);
SMEARTRACE_OFX_STRING(OfxInteractPropBackgroundColour);
SMEARTRACE_OFX_STRING(OfxInteractPropSuggestedColour);
// The pen in canonical coordinates, where the viewport form is in the overlay's screen pixels.
SMEARTRACE_OFX_STRING(OfxInteractPropPenPosition);
SMEARTRACE_OFX_STRING(OfxInteractPropPenViewportPosition);
SMEARTRACE_OFX_STRING(OfxInteractPropPenPressure);
SMEARTRACE_OFX_STRING(OfxInteractPropSlaveToParam);
// The draw context handle that every OfxDrawSuiteV1 call takes as its first argument, for the
// current draw action.
SMEARTRACE_OFX_STRING(OfxInteractPropDrawContext);

#undef SMEARTRACE_OFX_STRING
#undef SMEARTRACE_OFX_STRING_VALUE
