// Renders too large for the sanitizer builds' time, with the same bytes whatever the schedule,
// thread count or vector loops: a dense path (thousands of samples a pixel of its length, where
// the nearest-sample search goes pixel by pixel) and a 4K frame (more rows than any band, taller
// than the default pool's tasks). The literal schedule is the reference for both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fast/vector_loops.h"
#include "smeartrace_engine.h"

namespace smeartrace {
namespace {

struct Frame {
  int32_t width, height;
  std::vector<PF_PathVertex> path;
  BlurSettings settings;
};

std::vector<uint8_t> Render(const Frame& f, const ExecutionOptions& options) {
  const size_t bytes = static_cast<size_t>(f.width) * f.height * 4;
  std::vector<uint8_t> in(bytes), out(bytes, 0);
  for (size_t i = 0; i < bytes; ++i) in[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  for (size_t i = 0; i < bytes; i += 4) in[i] = i % 24 == 0 ? 0 : 255;  // alpha: some clear pixels
  const ImageView vin{in.data(), f.width * 4, f.width, f.height, PixelDepth::kArgb8};
  const ImageView vout{out.data(), f.width * 4, f.width, f.height, PixelDepth::kArgb8};
  RunBlurEngine<PixelDepth::kArgb8>({}, f.path, vin, vout, f.settings, options);
  return out;
}

std::vector<VectorIsa> DistinctLoops() {
  std::vector<VectorIsa> isas;
  std::vector<const fast::VectorLoops*> seen;
  for (VectorIsa isa : {VectorIsa::kScalar, VectorIsa::kBaseline, VectorIsa::kAvx2, VectorIsa::kBest}) {
    const fast::VectorLoops* loops = &fast::ChooseVectorLoops(isa);
    if (std::find(seen.begin(), seen.end(), loops) != seen.end()) continue;
    seen.push_back(loops);
    isas.push_back(isa);
  }
  return isas;
}

void ExpectSameBytesEverywhere(const Frame& f) {
  ExecutionOptions reference;
  reference.schedule = Schedule::kReference;
  const std::vector<uint8_t> expected = Render(f, reference);
  for (VectorIsa isa : DistinctLoops())
    for (int32_t threads : {1, 2, 7}) {
      ExecutionOptions fast;
      fast.vector_isa = isa;
      fast.threads = threads;
      EXPECT_TRUE(Render(f, fast) == expected)
          << "threads " << threads << " loops " << fast::ChooseVectorLoops(isa).name;
    }
}

// A wave of 500 curved segments, 100 samples each, across a small frame: about 170 samples a pixel
// of its length, smoothed.
TEST(LargeRenders, DensePathSameBytesEverywhere) {
  Frame f{160, 90, {}, {}};
  constexpr int32_t kVertices = 501;
  for (int32_t i = 0; i < kVertices; ++i) {
    const double s = static_cast<double>(i) / (kVertices - 1), x = 10.0 + 140.0 * s, y = 45.0 + 30.0 * std::sin(9.0 * s);
    const double dx = 140.0 / (kVertices - 1) / 3.0, dy = 30.0 * 9.0 * std::cos(9.0 * s) / (kVertices - 1) / 3.0;
    f.path.push_back({x, y, x - dx, y - dy, x + dx, y + dy});
  }
  f.settings.dynamic_sampling = false;
  f.settings.amount = 20.0f;
  f.settings.smoothness = 0.2f;
  ExpectSameBytesEverywhere(f);
}

// A 4K frame with a short straight path and a short blur, so the literal schedule stays in seconds.
TEST(LargeRenders, FourKFrameSameBytesEverywhere) {
  Frame f{3840, 2160, {{900, 700, 900, 700, 900, 700}, {3000, 1500, 3000, 1500, 3000, 1500}}, {}};
  f.settings.dynamic_sampling = false;
  f.settings.samples = 4;
  f.settings.amount = 6.0f;
  f.settings.smoothness = 0.05f;
  ExpectSameBytesEverywhere(f);
}

}  // namespace
}  // namespace smeartrace
