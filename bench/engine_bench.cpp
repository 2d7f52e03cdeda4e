// The engine's phases and whole renders, the literal reference beside the fast schedule in the
// same run: the direction field, smoothing, the blur pass and the whole render, at 1920x1080 and
// 3840x2160 (or a small size with --small), for a straight two-vertex path at the default controls
// and a twelve-vertex curved path at Samples 64. bench/ratios.py turns the JSON into ratios.
// Each case reports extra_bytes_per_px: the heap a render adds beyond its two images, at its peak.
// --vector-isa=best|avx2|baseline|scalar and --threads=N set the fast schedule's vector path and
// thread count (default: the widest path, every core). The machine's own gather rate for the
// blur's access pattern (gather_rate.cpp) runs in the same program, and each blur case reports the
// samples it gathers per second beside it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "blur_kernel.h"
#include "blur_pass.h"
#include "direction_field.h"
#include "fast/blur_bands.h"
#include "fast/smoothing_bands.h"
#include "fast/vector_loops.h"
#include "gather_rate.h"
#include "field_smoothing.h"
#include "heap_meter.h"
#include "pixel_adapters.h"
#include "render_field.h"
#include "smeartrace_engine.h"
#include "thread_pool.h"

namespace smeartrace {
namespace {

struct Size {
  const char* name;
  int32_t width, height;
};
Size kSizes[] = {{"1080p", 1920, 1080}, {"2160p", 3840, 2160}};

// The straight path at the defaults, and at Smoothness 0 and 1; the curved path at Samples 64.
enum Scene { kStraightDefaults, kStraightSmoothness0, kStraightSmoothness1, kCurvedSamples64 };
const char* SceneName(Scene s) {
  switch (s) {
    case kStraightDefaults: return "straight_defaults";
    case kStraightSmoothness0: return "straight_smoothness0";
    case kStraightSmoothness1: return "straight_smoothness1";
    case kCurvedSamples64: break;
  }
  return "curved_samples64";
}

// A handle-less straight path across the middle, or twelve vertices swinging up and down.
std::vector<PF_PathVertex> PathFor(Scene scene, int32_t w, int32_t h) {
  std::vector<PF_PathVertex> path;
  if (scene != kCurvedSamples64) {
    const double y = h * 0.5, x0 = w * 0.1, x1 = w * 0.9;
    path.push_back({x0, y, x0, y, x0, y});
    path.push_back({x1, y, x1, y, x1, y});
    return path;
  }
  for (int i = 0; i < 12; ++i) {
    const double x = w * (0.05 + 0.9 * i / 11.0), y = h * (i % 2 == 0 ? 0.3 : 0.7), d = w * 0.03;
    const double dy = (i % 2 == 0 ? -1.0 : 1.0) * h * 0.1;
    path.push_back({x, y, x - d, y - dy, x + d, y + dy});
  }
  return path;
}

BlurSettings SettingsFor(Scene scene) {
  BlurSettings s;  // the module's defaults: Blur Amount 100, Samples 16, Taper 10, Smoothness 0.5
  if (scene == kCurvedSamples64) s.samples = 64;
  if (scene == kStraightSmoothness0) s.smoothness = 0.0f;
  if (scene == kStraightSmoothness1) s.smoothness = 1.0f;
  return s;
}

// The fast schedule's vector path and thread count, from --vector-isa and --threads.
VectorIsa g_vector_isa = VectorIsa::kBest;
int32_t g_threads = 0;

ExecutionOptions Options(bool fast) {
  ExecutionOptions o;
  o.schedule = fast ? Schedule::kFast : Schedule::kReference;
  o.vector_isa = g_vector_isa;
  o.threads = g_threads;
  return o;
}

// A picture with texture and some transparency, so that every sample costs what it costs.
std::vector<uint8_t> Picture(int32_t w, int32_t h, PixelDepth depth) {
  const int32_t bpp = BytesPerPixel(depth);
  std::vector<uint8_t> img(static_cast<size_t>(w) * h * bpp);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = img.data() + (static_cast<size_t>(y) * w + x) * bpp;
      const float c[4] = {(x + y) % 7 == 0 ? 0.5f : 1.0f, (x % 97) / 96.0f, (y % 89) / 88.0f, ((x ^ y) % 61) / 60.0f};
      for (int i = 0; i < 4; ++i) {
        if (depth == PixelDepth::kArgb8) p[i] = static_cast<uint8_t>(c[i] * 255.0f);
        if (depth == PixelDepth::kArgb16) {
          const uint16_t v = static_cast<uint16_t>(c[i] * 65535.0f);
          std::memcpy(p + 2 * i, &v, 2);
        }
        if (depth == PixelDepth::kArgbFloat) std::memcpy(p + 4 * i, &c[i], 4);
      }
    }
  return img;
}

void ReportMemory(benchmark::State& state, size_t before, int32_t w, int32_t h) {
  state.counters["extra_bytes_per_px"] =
      static_cast<double>(bench::PeakSinceReset() - before) / (static_cast<double>(w) * h);
}

void BM_Field(benchmark::State& state, Size size, bool fast) {
  const auto path = PathFor(kCurvedSamples64, size.width, size.height);
  BlurSettings s = SettingsFor(kCurvedSamples64);
  s.smoothness = 0.0f;
  for (auto _ : state) benchmark::DoNotOptimize(BuildRenderField(path, size.width, size.height, s, Options(fast)));
}

void BM_Smoothing(benchmark::State& state, Size size, float smoothness, bool fast) {
  const auto path = PathFor(kCurvedSamples64, size.width, size.height);
  BlurSettings s = SettingsFor(kCurvedSamples64);
  s.smoothness = 0.0f;
  const DirectionField field = BuildRenderField(path, size.width, size.height, s);
  ThreadPool pool(ResolveThreadCount(g_threads));
  const fast::VectorLoops& loops = fast::ChooseVectorLoops(g_vector_isa);
  for (auto _ : state) {
    state.PauseTiming();
    DirectionField f = field;
    const size_t before = bench::HeapInUse();
    bench::ResetHeapPeak();
    state.ResumeTiming();
    if (fast) fast::SmoothDirectionFieldFast(f, smoothness, loops, pool);
    else SmoothDirectionField(f, size.width, size.height, smoothness);
    state.PauseTiming();
    ReportMemory(state, before, size.width, size.height);
    state.ResumeTiming();
  }
}

template <PixelDepth Depth>
void BM_Blur(benchmark::State& state, Size size, Scene scene, bool fast) {
  using Adapter = typename PixelAdapterFor<Depth>::type;
  const int32_t w = size.width, h = size.height, bpp = BytesPerPixel(Depth);
  const auto path = PathFor(scene, w, h);
  const BlurSettings s = SettingsFor(scene);
  const DirectionField field = BuildRenderField(path, w, h, s);
  std::vector<uint8_t> in = Picture(w, h, Depth), out(in.size());
  const ImageView vin{in.data(), w * bpp, w, h, Depth}, vout{out.data(), w * bpp, w, h, Depth};
  const BlurConstants c = MakeBlurConstants(s);
  ThreadPool pool(ResolveThreadCount(g_threads));
  const fast::VectorLoops& loops = fast::ChooseVectorLoops(g_vector_isa);
  for (auto _ : state) {
    if (fast) fast::BlurBands<Adapter>(field, vin, vout, s, c, loops, pool);
    else BlurRows<Adapter>(field, vin, vout, s, c, 0, h, nullptr);
  }
  // Samples the pass gathers, from each pixel's plan: its rate beside the machine's gather rate.
  double samples = 0.0;
  for (size_t i = 0; i < field.u.size(); ++i) {
    PixelPlan plan;
    if (PlanPixel(c, field.dir[i].dir_x, field.dir[i].dir_y, field.u[i], plan)) samples += plan.n;
  }
  state.counters["samples_per_s"] =
      benchmark::Counter(samples * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

template <PixelDepth Depth>
void BM_Render(benchmark::State& state, Size size, Scene scene, bool fast) {
  const int32_t w = size.width, h = size.height, bpp = BytesPerPixel(Depth);
  const auto path = PathFor(scene, w, h);
  const BlurSettings s = SettingsFor(scene);
  std::vector<uint8_t> in = Picture(w, h, Depth), out(in.size());
  const ImageView vin{in.data(), w * bpp, w, h, Depth}, vout{out.data(), w * bpp, w, h, Depth};
  for (auto _ : state) {
    const size_t before = bench::HeapInUse();
    bench::ResetHeapPeak();
    RunBlurEngine<Depth>({}, path, vin, vout, s, Options(fast));
    state.PauseTiming();
    ReportMemory(state, before, w, h);
    state.ResumeTiming();
  }
}

const char* DepthName(PixelDepth d) {
  return d == PixelDepth::kArgb8 ? "8bit" : d == PixelDepth::kArgb16 ? "16bit" : "float";
}

template <PixelDepth Depth>
void RegisterDepth(Size size, Scene scene, bool with_reference, bool with_blur = true) {
  for (bool fast : {false, true}) {
    if (!fast && !with_reference) continue;
    const std::string tail = std::string("/") + size.name + "/" + DepthName(Depth) + "/" + SceneName(scene) +
                             (fast ? "/fast" : "/reference");
    if (with_blur)
      benchmark::RegisterBenchmark(("blur" + tail).c_str(), BM_Blur<Depth>, size, scene, fast)
          ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark(("render" + tail).c_str(), BM_Render<Depth>, size, scene, fast)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
  }
}

void RegisterAll(bool small) {
  std::vector<Size> sizes(std::begin(kSizes), std::end(kSizes));
  if (small) sizes = {{"small", 320, 180}};
  for (const Size& size : sizes) {
    // The literal reference at 2160p costs minutes; it is measured at 1080p, where the targets are.
    const bool with_reference = small || size.height <= 1080;
    for (bool fast : {false, true}) {
      if (!fast && !with_reference) continue;
      const std::string tail = std::string("/") + size.name + (fast ? "/fast" : "/reference");
      benchmark::RegisterBenchmark(("field/curved_samples64" + tail).c_str(), BM_Field, size, fast)
          ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
      for (float smoothness : {0.5f, 1.0f})
        benchmark::RegisterBenchmark(
            ("smoothing/" + std::string(smoothness == 1.0f ? "s1" : "s0.5") + tail).c_str(), BM_Smoothing, size,
            smoothness, fast)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
    }
    for (Scene scene : {kStraightDefaults, kCurvedSamples64}) {
      RegisterDepth<PixelDepth::kArgb8>(size, scene, with_reference);
      if (small || scene == kStraightDefaults) {
        RegisterDepth<PixelDepth::kArgb16>(size, scene, with_reference && scene == kStraightDefaults);
        RegisterDepth<PixelDepth::kArgbFloat>(size, scene, with_reference && scene == kStraightDefaults);
      }
    }
    // Whole renders only: the blur pass is the same as at the defaults.
    for (Scene scene : {kStraightSmoothness0, kStraightSmoothness1})
      RegisterDepth<PixelDepth::kArgb8>(size, scene, with_reference, false);
  }
}

}  // namespace
}  // namespace smeartrace

int main(int argc, char** argv) {
  bool small = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--small") {
      small = true;
    } else if (arg.rfind("--threads=", 0) == 0) {
      smeartrace::g_threads = std::stoi(arg.substr(10));
    } else if (arg.rfind("--vector-isa=", 0) == 0) {
      const std::string isa = arg.substr(13);
      using smeartrace::VectorIsa;
      if (isa == "best") smeartrace::g_vector_isa = VectorIsa::kBest;
      else if (isa == "avx2") smeartrace::g_vector_isa = VectorIsa::kAvx2;
      else if (isa == "baseline") smeartrace::g_vector_isa = VectorIsa::kBaseline;
      else if (isa == "scalar") smeartrace::g_vector_isa = VectorIsa::kScalar;
      else {
        std::fprintf(stderr, "unknown --vector-isa %s (best, avx2, baseline or scalar)\n", isa.c_str());
        return 2;
      }
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  smeartrace::RegisterAll(small);
  smeartrace::bench::RegisterGatherRate(small, smeartrace::g_threads);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
