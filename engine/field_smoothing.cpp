// Separable Gaussian smoothing of the direction field with clamped edges.
#include "field_smoothing.h"

#include <cmath>
#include <stdexcept>

#include "exact_maths.h"

namespace smeartrace {

std::vector<float> SmoothingWeights(float smoothness) {
  const float s = smoothness * 50.0f;
  if (!(s >= 0.1f) || !std::isfinite(s)) return {};
  const float radius = std::ceil(s);
  // A radius this large cannot be held in a weight table anyway; refuse it before converting.
  if (radius > 1.0e8f) throw std::length_error("smoothing radius too large");
  const int32_t r = static_cast<int32_t>(radius);
  const float sigma = s * 0.33333334f;
  const float two_sigma_sq = (2.0f * sigma) * sigma;
  std::vector<float> weights(static_cast<size_t>(r) + 1);
  for (int32_t k = 0; k <= r; ++k) {
    const float k_sq = static_cast<float>(k) * static_cast<float>(k);
    weights[k] = ExpF(-k_sq / two_sigma_sq);  // the engine's own, the same on every platform
  }
  return weights;
}

namespace {

// One pass of the filter over all cells. `tap(x, y, k)` gives the source cell index for tap k.
template <typename TapIndex>
void FilterPass(const DirectionField& from, DirectionField& to, const std::vector<float>& weights, TapIndex tap) {
  const int32_t r = static_cast<int32_t>(weights.size()) - 1;
  for (int32_t y = 0; y < from.height; ++y) {
    for (int32_t x = 0; x < from.width; ++x) {
      float sum_dx = 0.0f, sum_dy = 0.0f, sum_u = 0.0f, sum_w = 0.0f;
      for (int32_t k = -r; k <= r; ++k) {
        const size_t cell = tap(x, y, k);
        const float w = weights[k < 0 ? -k : k];
        sum_dx += w * from.dir[cell].dir_x;
        sum_dy += w * from.dir[cell].dir_y;
        sum_u += w * from.u[cell];
        sum_w += w;
      }
      const float f = 1.0f / sum_w;
      const size_t out = static_cast<size_t>(y) * static_cast<size_t>(from.width) + static_cast<size_t>(x);
      to.dir[out] = FieldDirection{f * sum_dx, f * sum_dy};
      to.u[out] = f * sum_u;
    }
  }
}

int32_t ClampIndex(int64_t i, int32_t size) {
  if (i > size - 1) i = size - 1;
  if (i < 0) i = 0;
  return static_cast<int32_t>(i);
}

}  // namespace

void SmoothDirectionField(DirectionField& field, int32_t width, int32_t height, float smoothness) {
  const std::vector<float> weights = SmoothingWeights(smoothness);
  if (weights.empty() || width <= 0 || height <= 0) return;

  DirectionField scratch = field;
  const size_t row = static_cast<size_t>(width);
  FilterPass(field, scratch, weights, [&](int32_t x, int32_t y, int32_t k) {
    return static_cast<size_t>(y) * row + static_cast<size_t>(ClampIndex(int64_t{x} + k, width));
  });
  FilterPass(scratch, field, weights, [&](int32_t x, int32_t y, int32_t k) {
    return static_cast<size_t>(ClampIndex(int64_t{y} + k, height)) * row + static_cast<size_t>(x);
  });
}

}  // namespace smeartrace
