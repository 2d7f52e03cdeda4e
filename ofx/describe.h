// The describe actions: what the effect is (labels, contexts, depths, threading, overlays) and,
// per context, its clips and parameters.
#pragma once

#include "ofx_api.h"

namespace smeartrace::ofx {

OfxStatus Describe(OfxImageEffectHandle descriptor);
OfxStatus DescribeInContext(OfxImageEffectHandle descriptor, OfxPropertySetHandle in_args);

}  // namespace smeartrace::ofx
