// The blur pass in bands of rows on the pool's threads. Each row is planned pixel by pixel with
// the shared kernel functions, its blurred pixels are summed by the vector loop in batches, and
// each is finished by the shared adapter; the calling thread reports the row progress in order.
#pragma once

#include "blur_kernel.h"
#include "direction_field.h"
#include "fast/kernels.h"
#include "smeartrace_engine.h"

namespace smeartrace {
class ThreadPool;
}

namespace smeartrace::fast {

template <typename Adapter>
void BlurBands(const DirectionField& field, const ImageView& input, const ImageView& output,
               const BlurSettings& settings, const BlurConstants& constants, const KernelSet& kernels,
               ThreadPool& pool, const ProgressCallback& progress);

}  // namespace smeartrace::fast
