// Creating, finding and destroying an instance's state.
#include "instance.h"

#include "host_suites.h"
#include "ofx_error.h"

namespace smeartrace::ofx {
namespace {

OfxPropertySetHandle PropertiesOf(OfxImageEffectHandle effect) {
  OfxPropertySetHandle props = nullptr;
  Check(Suites().effect->getPropertySet(effect, &props));
  return props;
}

OfxImageClipHandle Clip(OfxImageEffectHandle effect, const char* name) {
  OfxImageClipHandle clip = nullptr;
  Check(Suites().effect->clipGetHandle(effect, name, &clip, nullptr));
  return clip;
}

}  // namespace

Instance::Instance(OfxImageEffectHandle handle)
    : effect(handle),
      params(handle),
      source(Clip(handle, kOfxImageEffectSimpleSourceClipName)),
      output(Clip(handle, kOfxImageEffectOutputClipName)) {}

Instance& InstanceOf(OfxImageEffectHandle effect) {
  auto* instance = static_cast<Instance*>(GetPointer(PropertiesOf(effect), kOfxPropInstanceData));
  if (!instance) throw OfxError(kOfxStatErrBadHandle, "");
  return *instance;
}

void CreateInstance(OfxImageEffectHandle effect) {
  auto* instance = new Instance(effect);
  const OfxPropertySetHandle props = PropertiesOf(effect);
  SetPointer(props, kOfxPropInstanceData, instance);
  // As on the descriptor: some hosts give an instance their own default (tiles) instead of
  // copying the descriptor's.
  SetInt(props, kOfxImageEffectPropSupportsTiles, 0);
  // The vertex parameters in use are shown, the others hidden, as a saved project left them.
  instance->params.ShowVertices(static_cast<int>(instance->params.PathAt(0.0).vertices.size()));
}

void DestroyInstance(OfxImageEffectHandle effect) {
  OfxPropertySetHandle props = PropertiesOf(effect);
  delete static_cast<Instance*>(GetPointer(props, kOfxPropInstanceData));
  SetPointer(props, kOfxPropInstanceData, nullptr);
}

}  // namespace smeartrace::ofx
