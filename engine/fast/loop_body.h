// What every loop body shares: the one-lane stand-in that finishes each line's last cells, and
// the inlining the helpers run once per sample or per tap need (a call there would spill every
// vector). Included only by the loop-body headers.
#pragma once

#include "fast/lanes_scalar.h"

#define SMEARTRACE_HOT_INLINE __attribute__((always_inline)) inline
