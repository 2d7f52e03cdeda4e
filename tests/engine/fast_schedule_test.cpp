// The fast schedule against the literal reference: randomized scenes at every depth (odd sizes,
// padded and bottom-up rows, straight, curved, closed, degenerate, off-image and NaN paths,
// every control including the ends of its range) must give the same output bytes and the same
// progress reports, at 1, 2 and 7 threads, on every vector path the processor has.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fast/vector_loops.h"
#include "render_field.h"
#include "smeartrace_engine.h"
#include "thread_pool.h"

namespace smeartrace {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// An image with rows `pad` bytes apart beyond their pixels, optionally stored bottom-up (negative
// stride), in a buffer whose bytes outside the pixels are a known pattern.
struct Image {
  int32_t width, height, bpp, stride;
  bool bottom_up;
  std::vector<uint8_t> bytes;

  Image(int32_t w, int32_t h, PixelDepth depth, int32_t pad, bool flip)
      : width(w), height(h), bpp(BytesPerPixel(depth)), stride(w * bpp + pad), bottom_up(flip),
        bytes(static_cast<size_t>(stride) * (h > 0 ? h : 1), 0xA5) {}
  ImageView view(PixelDepth depth) {
    uint8_t* base = bottom_up ? bytes.data() + static_cast<size_t>(stride) * (height - 1) : bytes.data();
    return ImageView{base, bottom_up ? -stride : stride, width, height, depth};
  }
};

struct Scene {
  std::string name;
  PixelDepth depth;
  std::vector<PF_PathVertex> path;
  BlurSettings settings;
  Image input;
};

template <typename T>
T Pick(std::mt19937& rng, std::initializer_list<T> values) {
  return *(values.begin() + std::uniform_int_distribution<size_t>(0, values.size() - 1)(rng));
}

float Uniform(std::mt19937& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

std::vector<PF_PathVertex> RandomPath(std::mt19937& rng, int32_t w, int32_t h, std::string& kind) {
  auto pt = [&](double spread) {
    return std::pair<double, double>{Uniform(rng, -spread * w, (1 + spread) * w), Uniform(rng, -spread * h, (1 + spread) * h)};
  };
  std::vector<PF_PathVertex> path;
  kind = Pick<std::string>(rng, {"straight", "curved", "closed", "degenerate", "off_image", "nan", "single",
                                 "integer_grid", "huge"});
  const int vertices = kind == "single" ? 1 : kind == "straight" ? 2 : std::uniform_int_distribution<int>(2, 6)(rng);
  for (int i = 0; i < vertices; ++i) {
    auto [x, y] = pt(kind == "off_image" ? 3.0 : 0.2);
    if (kind == "integer_grid") x = std::round(x), y = std::round(y);
    if (kind == "huge") x *= 1e5, y *= 1e5;
    if (kind == "degenerate") x = w / 2.0, y = h / 2.0;
    PF_PathVertex v{x, y, x, y, x, y};
    if (kind == "curved" || kind == "closed" || kind == "nan") {
      auto [ix, iy] = pt(0.5);
      auto [ox, oy] = pt(0.5);
      v = PF_PathVertex{x, y, ix, iy, ox, oy};
    }
    path.push_back(v);
  }
  if (kind == "closed") path.push_back(path.front());
  if (kind == "nan") path[path.size() / 2].tan_out_x = kNaN;
  return path;
}

BlurSettings RandomSettings(std::mt19937& rng) {
  BlurSettings s;
  // Beyond the controls' ranges too (the engine takes any value): counts past the taper tables,
  // no samples at all, NaN lengths and tapers.
  s.samples = Pick<int32_t>(rng, {4, 5, 16, 31, 64, std::uniform_int_distribution<int32_t>(4, 64)(rng), 0, -3, 300});
  s.amount = Pick<float>(rng, {0.0f, 2.5f, 25.0f, 60.0f, 500.0f, 2500.0f, Uniform(rng, 0.0f, 300.0f), kNaN});
  s.taper = Pick<float>(rng, {0.0f, 0.1f, 1.0f, 2.5f, 10.0f, -1.0f, kNaN});
  s.start_blur = Pick<float>(rng, {0.0f, 100.0f, Uniform(rng, 0.0f, 100.0f)});
  s.end_blur = Pick<float>(rng, {0.0f, 100.0f, Uniform(rng, 0.0f, 100.0f)});
  s.start_fall_off = Pick<float>(rng, {0.0f, 30.0f, 100.0f, Uniform(rng, 0.0f, 100.0f)});
  s.end_fall_off = Pick<float>(rng, {0.0f, 70.0f, 100.0f, Uniform(rng, 0.0f, 100.0f)});
  s.bidirectional = Pick<bool>(rng, {false, true});
  s.not_reversed = Pick<bool>(rng, {false, true});
  s.dynamic_sampling = Pick<bool>(rng, {false, true, true});
  s.smoothness = Pick<float>(rng, {0.0f, 0.0f, 0.001f, 0.002f, 0.123f, 0.5f, 1.0f, kNaN});
  s.ignore_alpha = Pick<bool>(rng, {false, true});
  return s;
}

void FillPixels(std::mt19937& rng, Image& img, PixelDepth depth) {
  for (int32_t y = 0; y < img.height; ++y)
    for (int32_t x = 0; x < img.width; ++x) {
      uint8_t* p = img.view(depth).row(y) + static_cast<ptrdiff_t>(x) * img.bpp;
      for (int c = 0; c < 4; ++c) {
        // Alpha often at the ends and at the Ignore Alpha thresholds, where the arithmetic branches.
        if (depth == PixelDepth::kArgb8) {
          p[c] = c == 0 ? Pick<uint8_t>(rng, {0, 1, 2, 255, 255, static_cast<uint8_t>(rng())}) : static_cast<uint8_t>(rng());
        } else if (depth == PixelDepth::kArgb16) {
          const uint16_t v = c == 0 ? Pick<uint16_t>(rng, {0, 65, 66, 511, 512, 65535, 65535, static_cast<uint16_t>(rng())})
                                    : static_cast<uint16_t>(rng());
          std::memcpy(p + 2 * c, &v, 2);
        } else {
          const float v = c == 0 ? Pick<float>(rng, {0.0f, 0.0005f, 0.001f, 1.0f, 1.0f, Uniform(rng, -0.5f, 1.5f)})
                                 : Pick<float>(rng, {Uniform(rng, 0.0f, 1.0f), Uniform(rng, -2.0f, 4.0f), -0.0f});
          std::memcpy(p + 4 * c, &v, 4);
        }
      }
    }
}

Scene RandomScene(uint32_t seed) {
  std::mt19937 rng(seed);
  const PixelDepth depth = Pick<PixelDepth>(rng, {PixelDepth::kArgb8, PixelDepth::kArgb16, PixelDepth::kArgbFloat});
  const int32_t w = Pick<int32_t>(rng, {1, 2, 7, 9, 17, 33, std::uniform_int_distribution<int32_t>(1, 61)(rng)});
  const int32_t h = Pick<int32_t>(rng, {1, 3, 8, 20, 51, std::uniform_int_distribution<int32_t>(1, 57)(rng)});
  Image input(w, h, depth, Pick<int32_t>(rng, {0, 4, 12}), Pick<bool>(rng, {false, false, true}));
  FillPixels(rng, input, depth);
  std::string kind;
  auto path = RandomPath(rng, w, h, kind);
  const BlurSettings settings = RandomSettings(rng);
  const char* depth_name = depth == PixelDepth::kArgb8 ? "8bit" : depth == PixelDepth::kArgb16 ? "16bit" : "float";
  return Scene{"seed" + std::to_string(seed) + "_" + depth_name + "_" + std::to_string(w) + "x" + std::to_string(h) +
                   "_" + kind,
               depth, std::move(path), settings, std::move(input)};
}

struct Render {
  std::vector<uint8_t> bytes;  // the whole output buffer, padding included
  std::vector<int32_t> progress;
};

Render RenderScene(Scene& scene, const ExecutionOptions& options) {
  Image out(scene.input.width, scene.input.height, scene.depth, scene.input.stride - scene.input.width * scene.input.bpp,
            scene.input.bottom_up);
  Render r;
  const std::vector<uint8_t> input_before = scene.input.bytes;
  RunBlurEngine(
      scene.depth, [&](int32_t current, int32_t total) {
        EXPECT_EQ(total, 100);
        r.progress.push_back(current);
      },
      scene.path, scene.input.view(scene.depth), out.view(scene.depth), scene.settings, options);
  EXPECT_EQ(scene.input.bytes, input_before) << "the input was written";
  r.bytes = std::move(out.bytes);
  return r;
}

// A wish for every set of vector loops this processor can run, each set once.
std::vector<VectorIsa> VectorPaths() {
  std::vector<VectorIsa> paths;
  std::vector<const fast::VectorLoops*> seen;
  for (VectorIsa isa : {VectorIsa::kScalar, VectorIsa::kBaseline, VectorIsa::kAvx2, VectorIsa::kBest}) {
    const fast::VectorLoops* loops = &fast::ChooseVectorLoops(isa);
    if (std::find(seen.begin(), seen.end(), loops) != seen.end()) continue;
    seen.push_back(loops);
    paths.push_back(isa);
  }
  return paths;
}

// The vector loops the schedule tests run here, and the instruction sets the system says this
// processor has (the flags of /proc/cpuinfo, a source apart from the engine's own probe). The run
// prints both; with SMEARTRACE_REQUIRE_EVERY_ISA set (scripts/test.sh --full) a set the processor
// has whose loops the tests did not run is a failure, not a silent gap.
TEST(VectorLoops, ExercisesEveryInstructionSetOfThisProcessor) {
  std::vector<std::string> exercised;
  std::string exercised_text;
  for (VectorIsa isa : VectorPaths()) {
    exercised.emplace_back(fast::ChooseVectorLoops(isa).name);
    exercised_text += "+" + exercised.back();
  }
  std::vector<std::string> flags;
  std::ifstream cpuinfo("/proc/cpuinfo");
  for (std::string line; std::getline(cpuinfo, line);) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string word; words >> word;) flags.push_back(word);
    break;
  }
  // Each set of loops and the processor flag that stands for it.
  const struct {
    const char* loops;
    const char* flag;
  } kSets[] = {{"sse2", "sse2"}, {"avx2", "avx2"}, {"avx512", "avx512f"}};
  std::string present, missing;
  for (const auto& set : kSets) {
    if (std::find(flags.begin(), flags.end(), set.flag) == flags.end()) continue;
    present += std::string("+") + set.loops;
    if (std::find(exercised.begin(), exercised.end(), set.loops) == exercised.end()) missing += std::string(" ") + set.loops;
  }
  std::printf("instruction sets exercised: %s; this processor has: %s\n", exercised_text.c_str(),
              present.empty() ? "(none known)" : present.c_str());
  RecordProperty("instruction_sets_exercised", exercised_text);
  if (std::getenv("SMEARTRACE_REQUIRE_EVERY_ISA")) {
    EXPECT_EQ(missing, "") << "loops of these sets of this processor went untested";
  } else if (!missing.empty()) {
    std::printf("not exercised although the processor has them:%s\n", missing.c_str());
  }
}

// The caller's wish picks the loops: one lane for kScalar, the baseline's four on x86-64, no wider
// than AVX2's eight for kAvx2, and kBest never narrower than any other wish.
TEST(VectorLoops, TheWishBoundsTheWidth) {
  const int32_t scalar = fast::ChooseVectorLoops(VectorIsa::kScalar).lanes;
  const int32_t baseline = fast::ChooseVectorLoops(VectorIsa::kBaseline).lanes;
  const int32_t avx2 = fast::ChooseVectorLoops(VectorIsa::kAvx2).lanes;
  const int32_t best = fast::ChooseVectorLoops(VectorIsa::kBest).lanes;
  EXPECT_EQ(scalar, 1);
#if defined(__x86_64__)
  EXPECT_EQ(baseline, 4);
#else
  EXPECT_EQ(baseline, 1);
#endif
  EXPECT_GE(avx2, baseline);
  EXPECT_LE(avx2, 8);
  EXPECT_GE(best, avx2);
}

class FastSchedule : public ::testing::TestWithParam<uint32_t> {};

TEST_P(FastSchedule, SameBytesAndProgressAsTheReference) {
  Scene scene = RandomScene(GetParam());
  SCOPED_TRACE(scene.name);
  ExecutionOptions reference;
  reference.schedule = Schedule::kReference;
  const Render expected = RenderScene(scene, reference);
  for (VectorIsa isa : VectorPaths())
    for (int32_t threads : {1, 2, 7}) {
      ExecutionOptions fast;
      fast.threads = threads;
      fast.vector_isa = isa;
      const Render got = RenderScene(scene, fast);
      ASSERT_EQ(got.progress, expected.progress) << "threads " << threads << " loops " << fast::ChooseVectorLoops(isa).name;
      ASSERT_TRUE(got.bytes == expected.bytes) << "threads " << threads << " loops " << fast::ChooseVectorLoops(isa).name;
    }
}

INSTANTIATE_TEST_SUITE_P(RandomScenes, FastSchedule, ::testing::Range(1u, 161u));

// Sample counts beyond the taper tables (reachable only with Samples far outside its range) take
// their weights one by one, still as the reference does.
TEST(FastSchedule, CountsBeyondTheTaperTableMatchTheReference) {
  Scene scene = RandomScene(5);
  scene.settings = BlurSettings{};
  scene.settings.samples = 300;
  scene.settings.amount = 2500.0f;
  scene.settings.taper = 1.5f;
  scene.path = {{0, 0, 0, 0, 30, 5}, {40, 40, 10, 40, 40, 40}};
  ExecutionOptions reference;
  reference.schedule = Schedule::kReference;
  const Render expected = RenderScene(scene, reference);
  ExecutionOptions fast;
  fast.threads = 2;
  const Render got = RenderScene(scene, fast);
  EXPECT_TRUE(got.bytes == expected.bytes);
  EXPECT_EQ(got.progress, expected.progress);
  EXPECT_TRUE(expected.bytes != scene.input.bytes) << "nothing was blurred: the case shows nothing";
}

// Images taller than the rows a render takes at a time: the field is found, smoothed and used a
// band at a time in a reused block of rows, so the rows within the smoothing radius of a band's
// edge, the image's last rows and the progress reports between bands must all come out as the
// whole-field reference has them.
struct TallCase {
  const char* name;
  int32_t width, height;
  float smoothness;
  int32_t threads;
};

TEST(FastSchedule, TallImagesMatchTheReferenceAcrossBands) {
  const TallCase cases[] = {
      {"no_smoothing_three_bands", 13, 250, 0.0f, 1},
      {"radius_7_band_edges", 11, 317, 0.123f, 2},
      {"radius_25_default", 9, 420, 0.5f, 2},
      {"radius_50_more_than_half_a_band", 7, 333, 1.0f, 1},
      {"many_threads_wider_bands", 10, 701, 1.0f, 7},
      {"last_band_one_row", 5, 201, 0.5f, 2},
  };
  for (const TallCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene = RandomScene(7);
    scene.depth = PixelDepth::kArgb8;
    scene.input = Image(c.width, c.height, PixelDepth::kArgb8, 4, false);
    std::mt19937 rng(11);
    FillPixels(rng, scene.input, PixelDepth::kArgb8);
    // A path that turns, so that the direction changes down the image and smoothing matters.
    scene.path = {{0, 0, 0, 0, 40, 0.3 * c.height}, {c.width * 0.5, c.height * 0.5, -30, 0.4 * c.height, 40, 0.6 * c.height},
                  {static_cast<double>(c.width), static_cast<double>(c.height), 0, 0.9 * c.height, 0, 0}};
    scene.settings = BlurSettings{};
    scene.settings.amount = 12.0f;
    scene.settings.smoothness = c.smoothness;
    ExecutionOptions reference;
    reference.schedule = Schedule::kReference;
    const Render expected = RenderScene(scene, reference);
    for (VectorIsa isa : VectorPaths()) {
      ExecutionOptions fast;
      fast.threads = c.threads;
      fast.vector_isa = isa;
      const Render got = RenderScene(scene, fast);
      ASSERT_EQ(got.progress, expected.progress);
      ASSERT_TRUE(got.bytes == expected.bytes) << "loops " << fast::ChooseVectorLoops(isa).name;
    }
  }
}

// The field itself, compared cell by cell (direction and path position), where the nearest-sample
// choice is hardest: samples on the pixel grid and at half-pixel offsets (exact ties), repeated
// samples from a closed path, samples far outside the image, and NaN samples.
struct FieldCase {
  const char* name;
  std::vector<PF_PathVertex> path;
  int32_t width, height;
  float smoothness;
};

PF_PathVertex Corner(double x, double y) { return PF_PathVertex{x, y, x, y, x, y}; }

// Paths so dense that the search goes pixel by pixel: a wave of many short curved segments, a
// square traced over and over (every sample repeated at the same place: ties everywhere, the first
// lap must win), and a dense diagonal run seen from far off the image.
std::vector<PF_PathVertex> DenseWave(int32_t vertices, double x0, double x1, double y, double amp) {
  std::vector<PF_PathVertex> path;
  for (int32_t i = 0; i < vertices; ++i) {
    const double s = static_cast<double>(i) / (vertices - 1), x = x0 + (x1 - x0) * s;
    const double py = y + amp * std::sin(12.0 * s), dx = (x1 - x0) / (vertices - 1) / 3.0;
    const double dy = amp * 12.0 * std::cos(12.0 * s) / (vertices - 1) / 3.0;
    path.push_back(PF_PathVertex{x, py, x - dx, py - dy, x + dx, py + dy});
  }
  return path;
}

std::vector<PF_PathVertex> RetracedSquare(int32_t laps) {
  std::vector<PF_PathVertex> path;
  for (int32_t lap = 0; lap < laps; ++lap)
    for (const auto& [x, y] : {std::pair{4.0, 4.0}, {20.0, 4.0}, {20.0, 20.0}, {4.0, 20.0}}) path.push_back(Corner(x, y));
  path.push_back(Corner(4.0, 4.0));
  return path;
}

std::vector<PF_PathVertex> DenseDiagonal(int32_t vertices) {
  std::vector<PF_PathVertex> path;
  for (int32_t i = 0; i < vertices; ++i) path.push_back(Corner(-300.0 + 0.05 * i, -200.0 + 0.05 * i));
  return path;
}

// A short run traced there and back at a hundredth of a pixel a vertex: tens of thousands of
// samples within a few pixels, so the search looks along whole runs of them at once, the way back
// lying on the way out (the earlier sample must win every tie).
std::vector<PF_PathVertex> DenseThereAndBack(int32_t vertices) {
  std::vector<PF_PathVertex> path;
  for (int32_t i = 0; i < vertices; ++i) path.push_back(Corner(6.0 + 0.01 * i, 7.0 + 0.004 * i));
  for (int32_t i = vertices - 2; i >= 0; --i) path.push_back(Corner(6.0 + 0.01 * i, 7.0 + 0.004 * i));
  return path;
}

std::vector<FieldCase> FieldCases() {
  return {
      {"ties_on_the_grid", {Corner(2, 2), Corner(12, 2), Corner(12, 12)}, 15, 15, 0.0f},
      {"half_pixel_ties", {Corner(2.5, 0.5), Corner(2.5, 10.5)}, 6, 12, 0.0f},
      {"closed_square_repeats_its_start", {Corner(3, 3), Corner(13, 3), Corner(13, 13), Corner(3, 13), Corner(3, 3)}, 17, 17, 0.0f},
      {"crossing_loop", {{0, 0, 0, 0, 40, 40}, {20, 0, 40, 0, 0, 40}, {10, 20, 10, 20, 10, 20}}, 23, 21, 0.0f},
      {"far_outside", {Corner(-2e5, 50), Corner(-1e5, 60)}, 9, 9, 0.0f},
      {"beyond_the_start_distance", {Corner(1e6, 1e6), Corner(1e6 + 5, 1e6)}, 5, 5, 0.0f},
      {"nan_handles", {{5, 5, 5, 5, std::nan(""), 5}, Corner(15, 9), Corner(2, 14)}, 19, 17, 0.0f},
      {"smoothed_narrow", {Corner(0, 0), Corner(0, 30)}, 1, 31, 1.0f},
      {"smoothed_wide", {{0, 0, 0, 0, 30, 60}, {64, 10, 20, -30, 64, 10}}, 65, 3, 0.5f},
      {"dense_wave", DenseWave(400, 2.0, 60.0, 20.0, 12.0), 67, 41, 0.0f},
      {"dense_wave_smoothed", DenseWave(400, -10.0, 50.0, 8.0, 30.0), 43, 29, 0.3f},
      {"retraced_square", RetracedSquare(12), 27, 25, 0.0f},
      {"dense_diagonal_far_off", DenseDiagonal(300), 33, 19, 0.0f},
      {"dense_there_and_back", DenseThereAndBack(600), 21, 17, 0.0f},
  };
}

TEST(FastField, EqualsTheExhaustiveSearchCellByCell) {
  for (const FieldCase& c : FieldCases()) {
    SCOPED_TRACE(c.name);
    BlurSettings settings;
    settings.smoothness = c.smoothness;
    settings.dynamic_sampling = false;
    ExecutionOptions reference;
    reference.schedule = Schedule::kReference;
    const DirectionField expected = BuildRenderField(c.path, c.width, c.height, settings, reference);
    for (VectorIsa isa : VectorPaths()) {
      ExecutionOptions fast;
      fast.vector_isa = isa;
      fast.threads = 3;
      const DirectionField got = BuildRenderField(c.path, c.width, c.height, settings, fast);
      ASSERT_EQ(got.dir.size(), expected.dir.size());
      EXPECT_EQ(0, std::memcmp(got.dir.data(), expected.dir.data(), expected.dir.size() * sizeof(FieldDirection)));
      EXPECT_EQ(0, std::memcmp(got.u.data(), expected.u.data(), expected.u.size() * sizeof(float)));
    }
  }
}

// A pool the caller owns serves several renders, one after another and from two threads at once.
TEST(FastSchedule, CallerOwnedPoolServesConcurrentRenders) {
  ThreadPool pool(3);
  Scene a = RandomScene(7), b = RandomScene(11);
  ExecutionOptions reference;
  reference.schedule = Schedule::kReference;
  const Render expected_a = RenderScene(a, reference), expected_b = RenderScene(b, reference);
  ExecutionOptions shared;
  shared.pool = &pool;
  Render got_a, got_b;
  std::thread other([&] { got_b = RenderScene(b, shared); });
  got_a = RenderScene(a, shared);
  other.join();
  EXPECT_TRUE(got_a.bytes == expected_a.bytes);
  EXPECT_TRUE(got_b.bytes == expected_b.bytes);
  EXPECT_EQ(got_a.progress, expected_a.progress);
  EXPECT_EQ(got_b.progress, expected_b.progress);
}

// Progress is reported on the calling thread only, whatever the thread count.
TEST(FastSchedule, ReportsProgressOnTheCallingThreadOnly) {
  Scene scene = RandomScene(3);
  const std::thread::id caller = std::this_thread::get_id();
  ExecutionOptions options;
  options.threads = 7;
  Image out(scene.input.width, scene.input.height, scene.depth, 0, false);
  int32_t calls = 0;
  RunBlurEngine(
      scene.depth, [&](int32_t, int32_t) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        ++calls;
      },
      scene.path, scene.input.view(scene.depth), out.view(scene.depth), scene.settings, options);
  EXPECT_GE(calls, 6);
}

}  // namespace
}  // namespace smeartrace
