// The engine's public face: the records the render front end fills and the one entry point
// per pixel depth. Plain memory only; nothing here knows about the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <span>

#include "phase_timings.h"
#include "pixel_depth.h"

namespace smeartrace {

// One vertex of a mask path as the host hands it over: the position and the absolute positions
// of the two Bezier handles, in layer pixels. Same layout as the host's record (six doubles).
struct PF_PathVertex {
  double x, y;
  double tan_in_x, tan_in_y;
  double tan_out_x, tan_out_y;
};

// A borrowed image. Row y starts y * stride bytes after base.
struct ImageView {
  void* base = nullptr;
  int32_t stride = 0;  // bytes, may be negative
  int32_t width = 0;
  int32_t height = 0;
  PixelDepth depth = PixelDepth::kArgb8;

  // First byte of row y.
  uint8_t* row(int32_t y) const { return static_cast<uint8_t*>(base) + static_cast<std::ptrdiff_t>(y) * stride; }
};

// The effect's controls in the form the engine consumes them (the front end derives them).
struct BlurSettings {
  int32_t samples = 16;         // Samples, 4..64
  float amount = 500.0f;        // blur length in pixels
  float taper = 1.0f;           // taper exponent
  float start_blur = 100.0f;    // percent
  float end_blur = 100.0f;      // percent
  float start_fall_off = 0.0f;  // percent of the path position
  float end_fall_off = 100.0f;  // percent of the path position
  bool bidirectional = false;
  bool not_reversed = true;     // true when Reverse is off
  bool dynamic_sampling = true;
  float smoothness = 0.5f;      // 0..1
  bool ignore_alpha = false;
};

// Progress reporter, called as (current, total) with total 100. May be empty. Always called on
// the thread that called the engine, whatever the thread count.
using ProgressCallback = std::function<void(int32_t current, int32_t total)>;

// Asked between bands of rows and between the phases before them whether to stop; true stops the
// render there. May be empty. Always called on the thread that called the engine, under the
// caller's float state, never inside the pixel arithmetic.
using CancelCheck = std::function<bool()>;

// Thrown by a render whose cancel check answered true, once every thread working on it has
// stopped. The output then holds part of the render (some rows written, the others as they were).
class RenderCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "the render was cancelled"; }
};

// How a render is carried out; none of it changes a single output bit (a cancel check only decides
// whether the render ends early).
enum class Schedule : int32_t {
  kFast,       // spatial index, weight tables, vector loops, bands of rows on several threads
  kReference,  // the literal algorithm, one thread: exhaustive search, one pow per sample
};

// Vector instructions the fast schedule may use. kBest takes the widest the processor and the
// system support (AVX-512, else AVX2), else the baseline (SSE2 on x86-64, plain scalar code
// elsewhere); kAvx2 goes no wider than AVX2.
enum class VectorIsa : int32_t { kBest, kBaseline, kScalar, kAvx2 };

class TaskRunner;

// The most threads one engine call works with, whoever asks for more (the renderer's --threads, an
// OpenFX host's processor count, a pool's default of one per core): a bound on the threads and
// per-thread buffers a call starts, far above the cores of any machine the effect runs on.
inline constexpr int32_t kMostEngineThreads = 256;

// The execution seam: threads and schedule of one engine call.
struct ExecutionOptions {
  int32_t threads = 0;                 // threads working on the render, the caller's included; 0: one per core
  Schedule schedule = Schedule::kFast;
  VectorIsa vector_isa = VectorIsa::kBest;
  TaskRunner* pool = nullptr;          // run on these caller-owned threads instead of starting some
  PhaseTimings* timings = nullptr;     // when set, each phase's time is added to it (both schedules)
  CancelCheck cancel;                  // none: the render runs to its end
};

// Renders the path-directed blur of `input` into `output`. Both views have depth `Depth`;
// the output's width and height size all work, and the input must be at least that large.
// Throws std::bad_alloc or std::length_error before the output is touched when memory runs out,
// and RenderCancelled when `options.cancel` stopped the render.
template <PixelDepth Depth>
void RunBlurEngine(const ProgressCallback& progress, std::span<const PF_PathVertex> vertices,
                   const ImageView& input, const ImageView& output, const BlurSettings& settings,
                   const ExecutionOptions& options = {});

extern template void RunBlurEngine<PixelDepth::kArgb8>(const ProgressCallback&, std::span<const PF_PathVertex>,
                                                       const ImageView&, const ImageView&, const BlurSettings&,
                                                       const ExecutionOptions&);
extern template void RunBlurEngine<PixelDepth::kArgb16>(const ProgressCallback&, std::span<const PF_PathVertex>,
                                                        const ImageView&, const ImageView&, const BlurSettings&,
                                                        const ExecutionOptions&);
extern template void RunBlurEngine<PixelDepth::kArgbFloat>(const ProgressCallback&, std::span<const PF_PathVertex>,
                                                           const ImageView&, const ImageView&, const BlurSettings&,
                                                           const ExecutionOptions&);

// Picks the instance for `depth` at run time (the depth of both views must match it).
void RunBlurEngine(PixelDepth depth, const ProgressCallback& progress, std::span<const PF_PathVertex> vertices,
                   const ImageView& input, const ImageView& output, const BlurSettings& settings,
                   const ExecutionOptions& options = {});

}  // namespace smeartrace
