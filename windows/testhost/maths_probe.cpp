// Arguments mirror the engine's own arithmetic (same float operations in the same order); the
// functions are the engine's own, which must give the same bits in every build.
#include "maths_probe.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "exact_maths.h"

namespace smeartrace::testhost {

namespace {

Record FloatRecord(const char* name, const std::vector<float>& values) {
  Record record{name, RecordKind::kFloats, {}};
  record.bytes.resize(values.size() * sizeof(float));
  std::memcpy(record.bytes.data(), values.data(), record.bytes.size());
  return record;
}

// Sample counts whose positions are probed: every count up to 64, then a spread up to the
// largest dynamic count (480).
std::vector<int32_t> ProbedSampleCounts() {
  std::vector<int32_t> counts;
  for (int32_t n = 1; n <= 64; ++n) counts.push_back(n);
  for (int32_t n : {72, 96, 100, 128, 144, 200, 256, 333, 480}) counts.push_back(n);
  return counts;
}

}  // namespace

Record TaperPowerProbe() {
  std::vector<float> results;
  for (int32_t control = 1; control <= 100; ++control) {  // Taper 0.1 .. 10.0 in steps of 0.1
    const float taper = static_cast<float>(static_cast<double>(control) * 0.1) * 0.1f;
    for (int32_t n : ProbedSampleCounts()) {
      const float inv_n = 1.0f / static_cast<float>(n);
      const float two_over_n = 2.0f / static_cast<float>(n);
      for (int32_t i = 0; i < n; ++i) {
        const float p = static_cast<float>(i) + 0.5f;
        for (float pos : {p * inv_n, p * inv_n - 1.0f, two_over_n * p - 1.0f}) {
          results.push_back(PowF(1.0f - std::fabs(pos), taper));
        }
      }
    }
  }
  return FloatRecord("maths/taper-pow", results);
}

Record SmoothingExponentialProbe() {
  std::vector<float> results;
  for (int32_t control = 1; control <= 1000; ++control) {  // Smoothness 0.001 .. 1.000
    const float smoothness = static_cast<float>(control) * 0.001f;
    const float s = smoothness * 50.0f;
    if (!(s >= 0.1f)) continue;
    const int32_t r = static_cast<int32_t>(std::ceil(s));
    const float sigma = s * 0.33333334f;
    const float two_sigma_sq = (2.0f * sigma) * sigma;
    for (int32_t k = 0; k <= r; ++k) {
      const float k_sq = static_cast<float>(k) * static_cast<float>(k);
      results.push_back(ExpF(-k_sq / two_sigma_sq));
    }
  }
  return FloatRecord("maths/smoothing-exp", results);
}

}  // namespace smeartrace::testhost
