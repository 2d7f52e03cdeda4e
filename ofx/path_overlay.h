// The overlay interacts' entry points (OpenGL for V1 hosts, the Draw suite for V2 hosts).
#pragma once

#include "ofx_api.h"

namespace smeartrace::ofx {

OfxStatus OverlayMainV1(const char* action, const void* handle, OfxPropertySetHandle in_args,
                        OfxPropertySetHandle out_args);
OfxStatus OverlayMainV2(const char* action, const void* handle, OfxPropertySetHandle in_args,
                        OfxPropertySetHandle out_args);

}  // namespace smeartrace::ofx
