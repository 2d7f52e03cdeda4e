// Field smoothing in bands: the horizontal pass row by row through a padded copy of one row, the
// vertical pass strip by strip through a padded copy of a few columns. Each cell sums its taps in
// the literal order, so the result is the literal one; the scratch is a row and a strip per
// thread instead of a second field.
#pragma once

#include "direction_field.h"
#include "fast/kernels.h"

namespace smeartrace {
class ThreadPool;
}

namespace smeartrace::fast {

void SmoothDirectionFieldFast(DirectionField& field, float smoothness, const KernelSet& kernels, ThreadPool& pool);

}  // namespace smeartrace::fast
