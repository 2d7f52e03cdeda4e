// This machine's rate of gathering samples the way the blur pass does, with nothing else: for
// each pixel of a row, samples at even steps along a line through it, each sample's column and
// row rounded and held inside an 8-bit ARGB image (the engine's layout: four bytes a pixel, rows
// `stride` apart), its four channels unpacked to floats and summed. Sixteen pixels at a time with
// AVX-512 gathers where the processor has them (or, like the blur pass, one plain load where the
// sixteen samples are neighbours in a row), else one at a time. Measured with the image in
// L2 (256 x 256, 256 KB) and with a 4K frame (3840 x 2160, 33 MB, far beyond L2).
#include "gather_rate.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12's AVX-512 headers start some results from a deliberately undefined register, which its
// own flow analysis then reports as uninitialised (as in the engine's AVX-512 loops).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace smeartrace::bench {
namespace {

// Samples per pixel and the line's length: the blur's default count along a 100-pixel reach.
constexpr int32_t kSamples = 16;
constexpr float kReach = 100.0f;

struct Image {
  int32_t width, height;
  std::vector<uint32_t> pixels;
  Image(int32_t w, int32_t h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(i * 2654435761u);
  }
};

// The line's direction turns slowly down the image, as along a curved path.
void Direction(int32_t y, int32_t height, float& vx, float& vy) {
  const float a = 3.0f * static_cast<float>(y) / static_cast<float>(height);
  vx = kReach * std::cos(a);
  vy = kReach * std::sin(a);
}

float RowsScalar(const Image& img, int32_t y0, int32_t y1) {
  float total = 0.0f;
  for (int32_t y = y0; y < y1; ++y) {
    float vx, vy;
    Direction(y, img.height, vx, vy);
    for (int32_t x = 0; x < img.width; ++x) {
      float a = 0, r = 0, g = 0, b = 0;
      for (int32_t i = 0; i < kSamples; ++i) {
        const float pos = (static_cast<float>(i) + 0.5f) / kSamples - 1.0f;
        const int32_t c = std::clamp(static_cast<int32_t>(vx * pos + static_cast<float>(x) + 0.5f), 0, img.width - 1);
        const int32_t rr = std::clamp(static_cast<int32_t>(vy * pos + static_cast<float>(y) + 0.5f), 0, img.height - 1);
        const uint32_t w = img.pixels[static_cast<size_t>(rr) * img.width + c];
        a += static_cast<float>(w & 0xff);
        r += static_cast<float>((w >> 8) & 0xff);
        g += static_cast<float>((w >> 16) & 0xff);
        b += static_cast<float>(w >> 24);
      }
      total += a + r + g + b;
    }
  }
  return total;
}

#if defined(__x86_64__)
// `row_loads`: where the sixteen samples are neighbouring pixels of one row (most of them, as
// the line turns slowly), one plain load serves them instead of a gather, as in the blur pass.
__attribute__((target("avx512f"))) float RowsAvx512(const Image& img, int32_t y0, int32_t y1, bool row_loads) {
  const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i max_x = _mm512_set1_epi32(img.width - 1), max_y = _mm512_set1_epi32(img.height - 1);
  const __m512i zero = _mm512_setzero_si512(), low = _mm512_set1_epi32(0xff);
  const __m512i stride = _mm512_set1_epi32(img.width * 4);
  __m512 total = _mm512_setzero_ps();
  for (int32_t y = y0; y < y1; ++y) {
    float vx, vy;
    Direction(y, img.height, vx, vy);
    const __m512 lvx = _mm512_set1_ps(vx), lvy = _mm512_set1_ps(vy), py = _mm512_set1_ps(static_cast<float>(y) + 0.5f);
    for (int32_t x = 0; x + 16 <= img.width; x += 16) {
      const __m512 px = _mm512_add_ps(_mm512_cvtepi32_ps(_mm512_add_epi32(_mm512_set1_epi32(x), iota)), _mm512_set1_ps(0.5f));
      __m512 a = _mm512_setzero_ps(), r = a, g = a, b = a;
      for (int32_t i = 0; i < kSamples; ++i) {
        const __m512 pos = _mm512_set1_ps((static_cast<float>(i) + 0.5f) / kSamples - 1.0f);
        __m512i c = _mm512_cvttps_epi32(_mm512_add_ps(_mm512_mul_ps(lvx, pos), px));
        __m512i rr = _mm512_cvttps_epi32(_mm512_add_ps(_mm512_mul_ps(lvy, pos), py));
        c = _mm512_max_epi32(_mm512_min_epi32(c, max_x), zero);
        rr = _mm512_max_epi32(_mm512_min_epi32(rr, max_y), zero);
        const __m512i offset = _mm512_add_epi32(_mm512_mullo_epi32(rr, stride), _mm512_slli_epi32(c, 2));
        __m512i w;
        const int32_t first = _mm_cvtsi128_si32(_mm512_castsi512_si128(offset));
        if (row_loads && _mm512_cmpeq_epi32_mask(offset, _mm512_add_epi32(_mm512_set1_epi32(first),
                                                                           _mm512_slli_epi32(iota, 2))) == 0xffff) {
          w = _mm512_loadu_si512(reinterpret_cast<const uint8_t*>(img.pixels.data()) + first);
        } else {
          w = _mm512_i32gather_epi32(offset, img.pixels.data(), 1);
        }
        a = _mm512_add_ps(a, _mm512_cvtepi32_ps(_mm512_and_si512(w, low)));
        r = _mm512_add_ps(r, _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(w, 8), low)));
        g = _mm512_add_ps(g, _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(w, 16), low)));
        b = _mm512_add_ps(b, _mm512_cvtepi32_ps(_mm512_srli_epi32(w, 24)));
      }
      total = _mm512_add_ps(total, _mm512_add_ps(_mm512_add_ps(a, r), _mm512_add_ps(g, b)));
    }
  }
  alignas(64) float lanes[16];
  _mm512_store_ps(lanes, total);
  float sum = 0.0f;
  for (const float v : lanes) sum += v;
  return sum;
}
#endif

bool HasAvx512() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx512f");
#else
  return false;
#endif
}

void BM_Gather(benchmark::State& state, int32_t w, int32_t h, int threads, bool row_loads) {
  const Image img(w, h);
  const bool wide = HasAvx512();
  auto rows = [&](int32_t y0, int32_t y1) {
#if defined(__x86_64__)
    if (wide) return RowsAvx512(img, y0, y1, row_loads);
#endif
    return RowsScalar(img, y0, y1);
  };
  for (auto _ : state) {
    std::vector<std::thread> pool;
    std::vector<float> sums(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t)
      pool.emplace_back([&, t] { sums[static_cast<size_t>(t)] = rows(h * t / threads, h * (t + 1) / threads); });
    for (std::thread& th : pool) th.join();
    benchmark::DoNotOptimize(sums.data());
  }
  const double per_pass = static_cast<double>(w / (wide ? 16 : 1) * (wide ? 16 : 1)) * h * kSamples;
  state.counters["samples_per_s"] =
      benchmark::Counter(per_pass * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(!wide ? "scalar loads" : row_loads ? "avx512 row loads, else gathers" : "avx512 gathers");
}

}  // namespace

void RegisterGatherRate(bool small, int threads) {
  struct Where {
    const char* name;
    int32_t w, h;
  };
  const Where l2{"l2_256x256", 256, 256}, frame{"frame_3840x2160", 3840, 2160};
  const int all = threads > 0 ? threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (const Where& where : {l2, small ? Where{"frame_small_320x180", 320, 180} : frame})
    for (const bool row_loads : {false, true})
      for (const int t : {1, all}) {
        const std::string name = std::string("gather/") + where.name + (row_loads ? "/row_loads" : "/gathers") +
                                 "/threads" + std::to_string(t);
        benchmark::RegisterBenchmark(name.c_str(), BM_Gather, where.w, where.h, t, row_loads)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        if (all == 1) break;
      }
}

}  // namespace smeartrace::bench
