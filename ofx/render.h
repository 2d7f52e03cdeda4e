// The image actions: render, pass-through, regions of interest and clip preferences.
#pragma once

#include "instance.h"
#include "ofx_api.h"

namespace smeartrace::ofx {

OfxStatus Render(Instance& instance, OfxPropertySetHandle in_args);
OfxStatus IsIdentity(Instance& instance, OfxPropertySetHandle in_args, OfxPropertySetHandle out_args);
OfxStatus GetRegionsOfInterest(Instance& instance, OfxPropertySetHandle in_args, OfxPropertySetHandle out_args);
OfxStatus GetClipPreferences(Instance& instance, OfxPropertySetHandle out_args);

}  // namespace smeartrace::ofx
