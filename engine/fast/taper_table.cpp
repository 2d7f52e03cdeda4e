// Builds the taper weights of every sample count in the render's range, counts spread over the
// threads.
#include "fast/taper_table.h"

#include <algorithm>

#include "fast/chunks.h"

namespace smeartrace::fast {

TaperTable::TaperTable(const BlurSettings& settings, const BlurConstants& constants, TaskRunner& pool) {
  if (!(settings.taper > 0.0f)) return;  // TaperWeight gives 1 for every sample
  tapered_ = true;
  // The counts SampleCount can return: the fixed count, or lo up to the larger of lo and hi.
  if (!settings.dynamic_sampling) {
    first_n_ = last_n_ = FixedSampleCount(settings);
  } else {
    first_n_ = CountToInt(constants.lo);
    last_n_ = std::max(first_n_, CountToInt(constants.hi));
  }
  if (first_n_ > kMostTabledSamples) {
    first_n_ = 1, last_n_ = 0;  // nothing tabled
    return;
  }
  last_n_ = std::min(last_n_, kMostTabledSamples);
  offsets_.resize(static_cast<size_t>(last_n_ - first_n_ + 1));
  int32_t total = 0;
  for (int32_t n = first_n_; n <= last_n_; ++n) {
    offsets_[static_cast<size_t>(n - first_n_)] = total;
    total += n;
  }
  weights_.resize(static_cast<size_t>(total));
  RunInChunks(pool, last_n_ - first_n_ + 1, 1, [&](int32_t task, int32_t, int32_t) {
    const int32_t n = first_n_ + task;
    const SamplePositions position(n, settings);
    float* w = weights_.data() + Offset(n);
    for (int32_t i = 0; i < n; ++i) w[i] = TaperWeight(position(i), settings.taper);
  });
}

}  // namespace smeartrace::fast
