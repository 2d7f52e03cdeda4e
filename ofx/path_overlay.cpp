// Placeholder entries until the path editor lands: every action is left to the host.
#include "path_overlay.h"

namespace smeartrace::ofx {

OfxStatus OverlayMainV1(const char*, const void*, OfxPropertySetHandle, OfxPropertySetHandle) {
  return kOfxStatReplyDefault;
}
OfxStatus OverlayMainV2(const char*, const void*, OfxPropertySetHandle, OfxPropertySetHandle) {
  return kOfxStatReplyDefault;
}

}  // namespace smeartrace::ofx
