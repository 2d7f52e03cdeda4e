// One effect instance's state: its parameter handles and clips, kept in the instance's
// kOfxPropInstanceData from creation to destruction. Nothing in it changes after creation, so
// render threads and the main thread read it without a lock.
#pragma once

#include "effect_params.h"
#include "ofx_api.h"

namespace smeartrace::ofx {

struct Instance {
  explicit Instance(OfxImageEffectHandle effect);

  OfxImageEffectHandle effect;
  EffectParams params;
  OfxImageClipHandle source = nullptr;
  OfxImageClipHandle output = nullptr;
};

// The instance behind a handle; throws when the host hands one the plug-in did not create.
Instance& InstanceOf(OfxImageEffectHandle effect);

void CreateInstance(OfxImageEffectHandle effect);
void DestroyInstance(OfxImageEffectHandle effect);

}  // namespace smeartrace::ofx
