// The OpenFX records and suite tables as the API lays them out on 64-bit targets: sizes, field
// offsets and slot positions measured from the standard's published headers, typed here from
// those measurements (not from our declarations), so a field or slot out of place stops the
// build of the bundle itself, natively and for Windows.
#include <cstddef>

#include "ofx_api.h"

namespace {

// Fails the build with the message "record.field" when that field does not start at the given byte
// offset.
#define FIELD_AT(record, field, offset) static_assert(offsetof(record, field) == (offset), #record "." #field)
// Slots are numbered from 1, and each holds one 8-byte function pointer, so slot n must start at
// byte 8 * (n - 1). For example, propGetDimension, slot 18, starts at byte 136.
#define SLOT(suite, function, number) static_assert(offsetof(suite, function) == 8 * ((number) - 1), #suite "." #function)

// The offsets and the slot arithmetic below hold only for 8-byte pointers, so a build for any
// other target stops here first.
static_assert(sizeof(void*) == 8, "the bundle is built for 64-bit hosts only");

// The 48 bytes work out with no padding: the two 4-byte version numbers at 24 and 28 share one
// 8-byte stretch, which puts setHost at 32 and mainEntry at 40.
static_assert(sizeof(OfxPlugin) == 48);
FIELD_AT(OfxPlugin, pluginApi, 0);
FIELD_AT(OfxPlugin, apiVersion, 8);
FIELD_AT(OfxPlugin, pluginIdentifier, 16);
FIELD_AT(OfxPlugin, pluginVersionMajor, 24);
FIELD_AT(OfxPlugin, pluginVersionMinor, 28);
FIELD_AT(OfxPlugin, setHost, 32);
FIELD_AT(OfxPlugin, mainEntry, 40);

// The host pointer and fetchSuite take one 8-byte field each.
static_assert(sizeof(OfxHost) == 16);
FIELD_AT(OfxHost, host, 0);
FIELD_AT(OfxHost, fetchSuite, 8);

// Integer ranges and points are two 4-byte ints, and the double ones are two 8-byte doubles. Each
// rectangle holds two such points.
static_assert(sizeof(OfxRangeI) == 8 && sizeof(OfxRangeD) == 16);
static_assert(sizeof(OfxPointI) == 8 && sizeof(OfxPointD) == 16);
static_assert(sizeof(OfxRectI) == 16 && sizeof(OfxRectD) == 32);
// y2 is the fourth double, starting at 24, and it ends the 32-byte rectangle.
FIELD_AT(OfxRectD, y2, 24);
static_assert(sizeof(OfxRGBAColourF) == 16);

// Each suite's size is its slot count times 8, so 144 bytes means exactly the 18 slots checked
// below and nothing after them.
static_assert(sizeof(OfxPropertySuiteV1) == 144);
SLOT(OfxPropertySuiteV1, propSetPointer, 1);
SLOT(OfxPropertySuiteV1, propSetString, 2);
SLOT(OfxPropertySuiteV1, propSetDouble, 3);
SLOT(OfxPropertySuiteV1, propSetInt, 4);
SLOT(OfxPropertySuiteV1, propSetPointerN, 5);
SLOT(OfxPropertySuiteV1, propSetStringN, 6);
SLOT(OfxPropertySuiteV1, propSetDoubleN, 7);
SLOT(OfxPropertySuiteV1, propSetIntN, 8);
SLOT(OfxPropertySuiteV1, propGetPointer, 9);
SLOT(OfxPropertySuiteV1, propGetString, 10);
SLOT(OfxPropertySuiteV1, propGetDouble, 11);
SLOT(OfxPropertySuiteV1, propGetInt, 12);
SLOT(OfxPropertySuiteV1, propGetPointerN, 13);
SLOT(OfxPropertySuiteV1, propGetStringN, 14);
SLOT(OfxPropertySuiteV1, propGetDoubleN, 15);
SLOT(OfxPropertySuiteV1, propGetIntN, 16);
SLOT(OfxPropertySuiteV1, propReset, 17);
SLOT(OfxPropertySuiteV1, propGetDimension, 18);

// 104 bytes is 13 slots, the last being imageMemoryUnlock at byte 96.
static_assert(sizeof(OfxImageEffectSuiteV1) == 104);
SLOT(OfxImageEffectSuiteV1, getPropertySet, 1);
SLOT(OfxImageEffectSuiteV1, getParamSet, 2);
SLOT(OfxImageEffectSuiteV1, clipDefine, 3);
SLOT(OfxImageEffectSuiteV1, clipGetHandle, 4);
SLOT(OfxImageEffectSuiteV1, clipGetPropertySet, 5);
SLOT(OfxImageEffectSuiteV1, clipGetImage, 6);
SLOT(OfxImageEffectSuiteV1, clipReleaseImage, 7);
SLOT(OfxImageEffectSuiteV1, clipGetRegionOfDefinition, 8);
SLOT(OfxImageEffectSuiteV1, abort, 9);
SLOT(OfxImageEffectSuiteV1, imageMemoryAlloc, 10);
SLOT(OfxImageEffectSuiteV1, imageMemoryFree, 11);
SLOT(OfxImageEffectSuiteV1, imageMemoryLock, 12);
SLOT(OfxImageEffectSuiteV1, imageMemoryUnlock, 13);

// 144 bytes is 18 slots.
static_assert(sizeof(OfxParameterSuiteV1) == 144);
SLOT(OfxParameterSuiteV1, paramDefine, 1);
SLOT(OfxParameterSuiteV1, paramGetHandle, 2);
SLOT(OfxParameterSuiteV1, paramSetGetPropertySet, 3);
SLOT(OfxParameterSuiteV1, paramGetPropertySet, 4);
SLOT(OfxParameterSuiteV1, paramGetValue, 5);
SLOT(OfxParameterSuiteV1, paramGetValueAtTime, 6);
SLOT(OfxParameterSuiteV1, paramGetDerivative, 7);
SLOT(OfxParameterSuiteV1, paramGetIntegral, 8);
SLOT(OfxParameterSuiteV1, paramSetValue, 9);
SLOT(OfxParameterSuiteV1, paramSetValueAtTime, 10);
SLOT(OfxParameterSuiteV1, paramGetNumKeys, 11);
SLOT(OfxParameterSuiteV1, paramGetKeyTime, 12);
SLOT(OfxParameterSuiteV1, paramGetKeyIndex, 13);
SLOT(OfxParameterSuiteV1, paramDeleteKey, 14);
SLOT(OfxParameterSuiteV1, paramDeleteAllKeys, 15);
SLOT(OfxParameterSuiteV1, paramCopy, 16);
SLOT(OfxParameterSuiteV1, paramEditBegin, 17);
SLOT(OfxParameterSuiteV1, paramEditEnd, 18);

// 72 bytes is 9 slots.
static_assert(sizeof(OfxMultiThreadSuiteV1) == 72);
SLOT(OfxMultiThreadSuiteV1, multiThread, 1);
SLOT(OfxMultiThreadSuiteV1, multiThreadNumCPUs, 2);
SLOT(OfxMultiThreadSuiteV1, multiThreadIndex, 3);
SLOT(OfxMultiThreadSuiteV1, multiThreadIsSpawnedThread, 4);
SLOT(OfxMultiThreadSuiteV1, mutexCreate, 5);
SLOT(OfxMultiThreadSuiteV1, mutexDestroy, 6);
SLOT(OfxMultiThreadSuiteV1, mutexLock, 7);
SLOT(OfxMultiThreadSuiteV1, mutexUnLock, 8);
SLOT(OfxMultiThreadSuiteV1, mutexTryLock, 9);

static_assert(sizeof(OfxMemorySuiteV1) == 16);
SLOT(OfxMemorySuiteV1, memoryAlloc, 1);
SLOT(OfxMemorySuiteV1, memoryFree, 2);

// V1 has room for one slot only, while V2 has three.
static_assert(sizeof(OfxMessageSuiteV1) == 8);
static_assert(sizeof(OfxMessageSuiteV2) == 24);
SLOT(OfxMessageSuiteV2, message, 1);
SLOT(OfxMessageSuiteV2, setPersistentMessage, 2);
SLOT(OfxMessageSuiteV2, clearPersistentMessage, 3);

// Both progress suites are three slots long. Only V2's slots 2 and 3 are checked by position.
static_assert(sizeof(OfxProgressSuiteV1) == 24 && sizeof(OfxProgressSuiteV2) == 24);
SLOT(OfxProgressSuiteV2, progressUpdate, 2);
SLOT(OfxProgressSuiteV2, progressEnd, 3);

static_assert(sizeof(OfxInteractSuiteV1) == 24);
SLOT(OfxInteractSuiteV1, interactSwapBuffers, 1);
SLOT(OfxInteractSuiteV1, interactRedraw, 2);
SLOT(OfxInteractSuiteV1, interactGetPropertySet, 3);

// 48 bytes is the six drawing calls that DrawSuiteCalls forwards to.
static_assert(sizeof(OfxDrawSuiteV1) == 48);
SLOT(OfxDrawSuiteV1, getColour, 1);
SLOT(OfxDrawSuiteV1, setColour, 2);
SLOT(OfxDrawSuiteV1, setLineWidth, 3);
SLOT(OfxDrawSuiteV1, setLineStipple, 4);
SLOT(OfxDrawSuiteV1, draw, 5);
SLOT(OfxDrawSuiteV1, drawText, 6);
// These enums are passed by value into Draw suite calls, so they must be exactly 4 bytes wide.
static_assert(sizeof(OfxDrawPrimitive) == 4 && sizeof(OfxStandardColour) == 4);

// Values.
static_assert(kOfxStatOK == 0 && kOfxStatFailed == 1 && kOfxStatErrFatal == 2 && kOfxStatErrUnknown == 3);
// Status codes cross between host and bundle as raw integers, so each one is pinned here.
// kOfxStatErrImageFormat sits apart from the 0 to 14 run, at 1000.
static_assert(kOfxStatErrMissingHostFeature == 4 && kOfxStatErrUnsupported == 5 && kOfxStatErrExists == 6);
static_assert(kOfxStatErrFormat == 7 && kOfxStatErrMemory == 8 && kOfxStatErrBadHandle == 9);
static_assert(kOfxStatErrBadIndex == 10 && kOfxStatErrValue == 11 && kOfxStatReplyYes == 12);
static_assert(kOfxStatReplyNo == 13 && kOfxStatReplyDefault == 14 && kOfxStatErrImageFormat == 1000);
// Pins the image-effect plugin API version at 1.
static_assert(kOfxImageEffectPluginApiVersion == 1);
// The overlay casts its primitive kinds and stipples straight into these enums and hands text
// alignment to drawText as a plain int, so the OpenFX side of each value is fixed here.
static_assert(kOfxDrawPrimitiveLines == 0 && kOfxDrawPrimitiveLineStrip == 1 && kOfxDrawPrimitiveLineLoop == 2);
static_assert(kOfxDrawPrimitiveRectangle == 3 && kOfxDrawPrimitivePolygon == 4 && kOfxDrawPrimitiveEllipse == 5);
// Only the first and last standard colours are checked.
static_assert(kOfxStandardColourOverlayBackground == 0 && kOfxStandardColourOverlayText == 6);
static_assert(kOfxDrawLineStipplePatternSolid == 0 && kOfxDrawLineStipplePatternDotDash == 4);
static_assert(kOfxDrawTextAlignmentLeft == 1 && kOfxDrawTextAlignmentCenterH == 3 && kOfxDrawTextAlignmentCenterV == 20);

}  // namespace
