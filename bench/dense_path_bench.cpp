// Renders at 1080p (and 2160p) for paths of 12 to 100,000 vertices, straight and curved, at
// Samples 16 and 64: each phase's time and the heap a render adds beyond its two images, per
// path sample. The field's cost should grow with the logarithm of the sample count, not with it.
//   dense_path_bench [--threads=N] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "heap_meter.h"
#include "path_tessellation.h"
#include "render_progress.h"
#include "smeartrace_engine.h"

namespace smeartrace {
namespace {

int32_t g_threads = 0;

// A wave of three periods across the frame, as tracking data would draw it: `n` vertices, either
// handle-less (each handle on its vertex) or with handles along the tangent a third of the way
// to the neighbouring vertex.
std::vector<PF_PathVertex> WavePath(int32_t n, bool curved, int32_t w, int32_t h) {
  std::vector<PF_PathVertex> path;
  path.reserve(static_cast<size_t>(n));
  const double x0 = 0.05 * w, span = 0.9 * w, amp = 0.3 * h, k = 6.0 * std::numbers::pi;
  const double step = 1.0 / (n - 1);
  for (int32_t i = 0; i < n; ++i) {
    const double s = i * step;
    const double x = x0 + span * s, y = 0.5 * h + amp * std::sin(k * s);
    PF_PathVertex v{x, y, x, y, x, y};
    if (curved) {
      const double dx = span * step / 3.0, dy = amp * k * std::cos(k * s) * step / 3.0;
      v = PF_PathVertex{x, y, x - dx, y - dy, x + dx, y + dy};
    }
    path.push_back(v);
  }
  return path;
}

void BM_DensePath(benchmark::State& state, int32_t w, int32_t h, int32_t vertices, bool curved, int32_t samples) {
  const auto path = WavePath(vertices, curved, w, h);
  BlurSettings s;  // the module's defaults otherwise
  s.samples = samples;
  std::vector<uint8_t> in(static_cast<size_t>(w) * h * 4, 200), out(in.size());
  const ImageView vin{in.data(), w * 4, w, h, PixelDepth::kArgb8}, vout{out.data(), w * 4, w, h, PixelDepth::kArgb8};

  // Tessellation alone: its bytes (the reserved list and the segment lengths).
  RenderProgress silent = RenderProgress::Silent();
  size_t before = bench::HeapInUse();
  bench::ResetHeapPeak();
  const size_t sample_count = TessellateForRender(path, w, h, s, silent).size();
  const double tessellation_bytes = static_cast<double>(bench::PeakSinceReset() - before);

  PhaseTimings total;
  double peak = 0.0;
  for (auto _ : state) {
    PhaseTimings t;
    ExecutionOptions o;
    o.threads = g_threads;
    o.timings = &t;
    before = bench::HeapInUse();
    bench::ResetHeapPeak();
    RunBlurEngine<PixelDepth::kArgb8>({}, path, vin, vout, s, o);
    peak = std::max(peak, static_cast<double>(bench::PeakSinceReset() - before));
    total += t;
  }
  const double n = static_cast<double>(state.iterations());
  for (int32_t p = 0; p < kPhaseCount; ++p)
    state.counters[std::string(kPhaseNames[p]) + "_ms"] = 1e3 * total.seconds[p] / n;
  state.counters["path_samples"] = static_cast<double>(sample_count);
  state.counters["tessellation_B_per_sample"] = tessellation_bytes / static_cast<double>(sample_count);
  state.counters["peak_B_per_sample"] = peak / static_cast<double>(sample_count);
  state.counters["peak_MB"] = peak / 1e6;
}

void RegisterAll() {
  struct Size {
    const char* name;
    int32_t w, h;
  };
  for (const Size size : {Size{"1080p", 1920, 1080}})
    for (const bool curved : {false, true})
      for (const int32_t samples : {16, 64})
        for (const int32_t n : {12, 1000, 10000, 100000}) {
          const std::string name = std::string("dense/") + size.name + (curved ? "/curved" : "/straight") +
                                   "/samples" + std::to_string(samples) + "/v" + std::to_string(n);
          benchmark::RegisterBenchmark(name.c_str(), BM_DensePath, size.w, size.h, n, curved, samples)
              ->Unit(benchmark::kMillisecond)
              ->UseRealTime();
        }
}

}  // namespace
}  // namespace smeartrace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--threads=", 0) == 0) smeartrace::g_threads = std::stoi(arg.substr(10));
    else args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  smeartrace::RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
