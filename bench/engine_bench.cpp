// Costs of the engine's phases on one thread: the exhaustive field search (pixels x samples),
// smoothing (taps per cell) and the blur pass at each depth. Compare ratios within one run.
#include <benchmark/benchmark.h>

#include <vector>

#include "direction_field.h"
#include "field_smoothing.h"
#include "path_tessellation.h"
#include "smeartrace_engine.h"

namespace smeartrace {
namespace {

const PF_PathVertex kPath[] = {{20, 200, 20, 200, 60, 20}, {160, 120, 100, 140, 220, 100}, {300, 40, 300, 200, 300, 40}};

void BM_BuildDirectionField(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0)), h = w * 3 / 4;
  const auto samples = TessellatePath(kPath, 100);
  for (auto _ : state) benchmark::DoNotOptimize(BuildDirectionField(samples, w, h));
  state.SetItemsProcessed(state.iterations() * w * h * static_cast<int64_t>(samples.size()));
}
BENCHMARK(BM_BuildDirectionField)->Arg(160)->Arg(320)->Unit(benchmark::kMillisecond);

void BM_SmoothDirectionField(benchmark::State& state) {
  const auto samples = TessellatePath(kPath, 100);
  const DirectionField field = BuildDirectionField(samples, 320, 240);
  const float smoothness = static_cast<float>(state.range(0)) / 100.0f;
  for (auto _ : state) {
    DirectionField f = field;
    SmoothDirectionField(f, 320, 240, smoothness);
    benchmark::DoNotOptimize(f.u.data());
  }
}
BENCHMARK(BM_SmoothDirectionField)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

template <PixelDepth Depth>
void BM_RunBlurEngine(benchmark::State& state) {
  const int32_t w = 320, h = 240, bpp = BytesPerPixel(Depth);
  std::vector<uint8_t> in(static_cast<size_t>(w) * h * bpp, 200), out(in.size());
  const ImageView vin{in.data(), w * bpp, w, h, Depth}, vout{out.data(), w * bpp, w, h, Depth};
  BlurSettings s;
  s.amount = static_cast<float>(state.range(0));
  for (auto _ : state) RunBlurEngine<Depth>({}, kPath, vin, vout, s);
}
BENCHMARK_TEMPLATE(BM_RunBlurEngine, PixelDepth::kArgb8)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RunBlurEngine, PixelDepth::kArgb16)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RunBlurEngine, PixelDepth::kArgbFloat)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace smeartrace
