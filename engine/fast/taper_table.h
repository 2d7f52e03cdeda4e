// Taper weights looked up instead of computed: a sample's position depends only on its index,
// the pixel's sample count and the controls, so pow(1 - |pos|, taper) takes few distinct values.
// Each entry is computed by the very expressions the literal pass evaluates per sample.
#pragma once

#include <cstdint>
#include <vector>

#include "blur_kernel.h"

namespace smeartrace {
class TaskRunner;
}

namespace smeartrace::fast {

// Counts above this are sampled with pow per sample (no legal control value reaches it; the
// largest count the controls allow is 480).
inline constexpr int32_t kMostTabledSamples = 1024;

class TaperTable {
 public:
  // Weights for every sample count a pixel of this render can take. Empty when the taper is
  // off (every weight 1).
  TaperTable(const BlurSettings& settings, const BlurConstants& constants, TaskRunner& pool);

  bool tapered() const { return tapered_; }
  // Whether pixels with n samples find their weights here.
  bool Covers(int32_t n) const { return n >= first_n_ && n <= last_n_; }
  // Where the n weights of a count start in weights().
  int32_t Offset(int32_t n) const { return offsets_[static_cast<size_t>(n - first_n_)]; }
  const float* weights() const { return weights_.data(); }

 private:
  bool tapered_ = false;
  int32_t first_n_ = 1, last_n_ = 0;
  std::vector<int32_t> offsets_;
  std::vector<float> weights_;
};

}  // namespace smeartrace::fast
