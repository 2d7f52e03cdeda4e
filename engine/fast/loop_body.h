// What every loop body shares: the per-pixel arithmetic, and the one-lane type that finishes each
// line's last cells. Included only by the loop-body headers.
#pragma once

#include "fast/lanes_scalar.h"
#include "pixel_arithmetic.h"

namespace {
using smeartrace::ScalarLanes;
}  // namespace
