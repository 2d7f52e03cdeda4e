// Describe and DescribeInContext.
#include "describe.h"

#include <string>

#include "effect_identity.h"
#include "effect_params.h"
#include "host_suites.h"
#include "ofx_error.h"
#include "path_overlay.h"

namespace smeartrace::ofx {

// Sets the effect-wide properties on the descriptor. Only fetching the property set goes through
// Check; every Set* call below discards the host's status, so a property the host rejects leaves
// no trace.
OfxStatus Describe(OfxImageEffectHandle descriptor) {
  OfxPropertySetHandle props = nullptr;
  Check(Suites().effect->getPropertySet(descriptor, &props));
  SetString(props, kOfxPropLabel, kEffectName);  // first: it resets the short and long labels
  SetString(props, kOfxPropShortLabel, kEffectName);
  SetString(props, kOfxPropLongLabel, kEffectName);
  SetString(props, kOfxPropPluginDescription,
            "Smears every pixel along the path drawn over the image: each pixel takes its direction and its place "
            "along the path from the nearest point of the path.");
  SetString(props, kOfxImageEffectPluginPropGrouping, kCategory);
  // The same clips and parameters are set up for both contexts, since DescribeInContext ignores
  // which context it is given.
  SetStrings(props, kOfxImageEffectPropSupportedContexts, {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral});
  SetStrings(props, kOfxImageEffectPropSupportedPixelDepths, {kOfxBitDepthFloat, kOfxBitDepthShort, kOfxBitDepthByte});
  SetInt(props, kOfxImageEffectPluginPropSingleInstance, 0);
  SetString(props, kOfxImageEffectPluginRenderThreadSafety, kOfxImageEffectRenderFullySafe);
  SetInt(props, kOfxImageEffectPluginPropHostFrameThreading, 1);
  SetInt(props, kOfxImageEffectPropSupportsMultiResolution, 1);
  SetInt(props, kOfxImageEffectPropSupportsTiles, 0);
  SetInt(props, kOfxImageEffectPropTemporalClipAccess, 0);
  // With mixed clip depths off, the source and output share one of the three depths listed above.
  SetInt(props, kOfxImageEffectPropSupportsMultipleClipDepths, 0);
  SetInt(props, kOfxImageEffectPropSupportsMultipleClipPARs, 0);
  SetInt(props, kOfxImageEffectPluginPropFieldRenderTwiceAlways, 0);
  // Both interact versions are offered, each entry point stored as an untyped pointer because the
  // property holds pointers.
  SetPointer(props, kOfxImageEffectPluginPropOverlayInteractV1, reinterpret_cast<void*>(&OverlayMainV1));
  SetPointer(props, kOfxImageEffectPluginPropOverlayInteractV2, reinterpret_cast<void*>(&OverlayMainV2));
  return kOfxStatOK;
}

// Each of the two clips gets the same setup: RGBA only, no tiles, no access to other frames. Then
// the parameters are defined on the context's parameter set.
OfxStatus DescribeInContext(OfxImageEffectHandle descriptor, OfxPropertySetHandle /*in_args*/) {
  const auto& effect = *Suites().effect;
  for (const char* name : {kOfxImageEffectSimpleSourceClipName, kOfxImageEffectOutputClipName}) {
    OfxPropertySetHandle clip = nullptr;
    Check(effect.clipDefine(descriptor, name, &clip));
    SetStrings(clip, kOfxImageEffectPropSupportedComponents, {kOfxImageComponentRGBA});
    SetInt(clip, kOfxImageEffectPropSupportsTiles, 0);
    SetInt(clip, kOfxImageEffectPropTemporalClipAccess, 0);
  }
  OfxParamSetHandle params = nullptr;
  Check(effect.getParamSet(descriptor, &params));
  // Defines the controls, then Keep Hidden Colour, then the path group, in that order.
  DefineParams(params);
  return kOfxStatOK;
}

}  // namespace smeartrace::ofx
