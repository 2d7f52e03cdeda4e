// RenderCommand and RenderFrontEnd: one host render command turned into one engine call, with
// the path checked in and the suites released on every way out, exceptions included.
#include "render_front_end.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "param_settings.h"
#include "debug_output.h"
#include "execution_request.h"
#include "host_values.h"
#include "params_setup.h"
#include "pixel_format.h"
#include "suite_handler.h"

namespace smeartrace {
namespace {

static_assert(sizeof(::PF_PathVertex) == sizeof(smeartrace::PF_PathVertex));

const PF_ParamDef& Param(PF_ParamDef* const params[], A_long index) {
  if (!params || !params[index]) ThrowBadCallback();
  return *params[index];
}

// The engine's view of a host world. A world the front end cannot safely walk (no pixels, a
// non-positive size, rows that overlap each other) becomes an empty view.
ImageView ViewOf(const PF_EffectWorld* world, PixelDepth depth) {
  ImageView view;
  view.depth = depth;
  if (!world || !world->data || world->width <= 0 || world->height <= 0) return view;
  const int64_t row_bytes = int64_t{world->width} * BytesPerPixel(depth);
  if (row_bytes > INT32_MAX) return view;
  if (world->height > 1 && std::llabs(int64_t{world->rowbytes}) < row_bytes) return view;
  view.base = world->data;
  view.stride = world->rowbytes;
  view.width = world->width;
  view.height = world->height;
  return view;
}

bool IsEmpty(const ImageView& view) { return view.base == nullptr; }

// True when the bytes the two views cover share any address.
bool Overlap(const ImageView& a, const ImageView& b) {
  const auto range = [](const ImageView& v) {
    const int64_t last_row = int64_t{v.height - 1} * v.stride;
    const auto base = reinterpret_cast<uintptr_t>(v.base);
    const uintptr_t lo = base + static_cast<uintptr_t>(std::min<int64_t>(0, last_row));
    const uintptr_t hi = base + static_cast<uintptr_t>(std::max<int64_t>(0, last_row)) +
                         static_cast<uintptr_t>(int64_t{v.width} * BytesPerPixel(v.depth));
    return std::pair{lo, hi};
  };
  const auto [a_lo, a_hi] = range(a);
  const auto [b_lo, b_hi] = range(b);
  return a_lo < b_hi && b_lo < a_hi;
}

// The input as the copy and the engine read it: the host's input itself when it covers the
// output and is a separate image; otherwise a private copy of the output's size holding the
// input where the two overlap and transparent zero elsewhere, so nothing is ever read from
// outside the input or from pixels the render is writing.
class SourceImage {
 public:
  SourceImage(const ImageView& input, const ImageView& output) : view_(input) {
    if (!IsEmpty(input) && input.width >= output.width && input.height >= output.height && !Overlap(input, output))
      return;
    const int32_t bpp = BytesPerPixel(output.depth);
    const int32_t stride = output.width * bpp;
    pixels_.assign(static_cast<size_t>(stride) * static_cast<size_t>(output.height), std::byte{0});
    view_ = ImageView{pixels_.data(), stride, output.width, output.height, output.depth};
    if (IsEmpty(input)) return;
    const int32_t rows = std::min(input.height, output.height);
    const size_t row_bytes = static_cast<size_t>(std::min(input.width, output.width)) * bpp;
    for (int32_t y = 0; y < rows; ++y) std::memcpy(view_.row(y), input.row(y), row_bytes);
  }

  const ImageView& view() const { return view_; }

 private:
  ImageView view_;
  std::vector<std::byte> pixels_;
};

// Holds a checked-out path and checks it in, unchanged, when it goes.
class PathCheckout {
 public:
  PathCheckout(const PF_PathQuerySuite1& query, PF_ProgPtr effect_ref, PF_PathID path_id, PF_PathOutlinePtr path)
      : query_(query), effect_ref_(effect_ref), path_id_(path_id), path_(path) {}
  ~PathCheckout() { query_.PF_CheckinPath(effect_ref_, path_id_, false, path_); }
  PathCheckout(const PathCheckout&) = delete;
  PathCheckout& operator=(const PathCheckout&) = delete;

 private:
  const PF_PathQuerySuite1& query_;
  PF_ProgPtr effect_ref_;
  PF_PathID path_id_;
  PF_PathOutlinePtr path_;
};

smeartrace::PF_PathVertex ToEngineVertex(const ::PF_PathVertex& v) {
  return {v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y};
}

ProgressCallback ForwardProgress(const PF_InData& in_data) {
  const auto progress = in_data.inter.progress;
  if (!progress) return {};
  return [progress, effect_ref = in_data.effect_ref](int32_t current, int32_t total) {
    progress(effect_ref, current, total);  // the host's answer does not stop a render
  };
}

}  // namespace

PixelDepth DepthForPixelFormat(PF_PixelFormat format) { return DepthOfPixelFormat(format); }

const char* PixelFormatDebugLine(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB128:
      return "Using 32-bit float format\n";
    case PF_PixelFormat_ARGB64:
      return "Using 16-bit format\n";
    case PF_PixelFormat_ARGB32:
      return "Using 8-bit format\n";
    default:
      return "Using unknown format\n";
  }
}

PF_Err RenderCommand(const PF_InData& in_data, PF_ParamDef* const params[], const PF_EffectWorld& output,
                     EngineCall engine) {
  PF_PixelFormat format = PF_PixelFormat_INVALID;
  // The world suite is held only for this one question; without it the format stays unknown.
  if (IsUsable(in_data.pica_basicP)) {
    SuiteHandler suites(in_data.pica_basicP);
    const auto* world = suites.TryGet<PF_WorldSuite2>(kPFWorldSuite, kPFWorldSuiteVersion2);
    if (world && world->PF_GetPixelFormat) world->PF_GetPixelFormat(&output, &format);
  }

  WriteDebugOutput("Smeartrace: ");
  WriteDebugOutput(PixelFormatDebugLine(format));

  RenderFrontEnd(DepthForPixelFormat(format), in_data, params, output, engine);
  return PF_Err_NONE;
}

void RenderFrontEnd(PixelDepth depth, const PF_InData& in_data, PF_ParamDef* const params[],
                    const PF_EffectWorld& output, EngineCall engine) {
  const ImageView out_view = ViewOf(&output, depth);
  if (IsEmpty(out_view)) return;  // nothing to write

  const SourceImage source(ViewOf(&Param(params, kParamInputLayer).u.ld, depth), out_view);
  const size_t row_bytes = static_cast<size_t>(out_view.width) * BytesPerPixel(depth);
  for (int32_t y = 0; y < out_view.height; ++y) std::memcpy(out_view.row(y), source.view().row(y), row_bytes);

  const PF_PathID path_id = Param(params, kParamMask).u.path_d.path_id;
  if (path_id == 0) return;  // no mask: the output is the input

  // Declared in this order so that they end in the reverse: vertex list freed, path checked in,
  // path data suite released, path query suite released.
  SuiteHandler query_suites(in_data.pica_basicP);
  const auto& query = query_suites.Get<PF_PathQuerySuite1>(kPFPathQuerySuite, kPFPathQuerySuiteVersion1);
  if (!query.PF_CheckoutPath || !query.PF_CheckinPath) ThrowBadCallback();
  std::optional<SuiteHandler> data_suites;

  PF_PathOutlinePtr path = nullptr;
  const A_u_long time_scale = in_data.time_scale != 0 ? in_data.time_scale : kDefaultTimeScale;
  if (query.PF_CheckoutPath(in_data.effect_ref, path_id, in_data.current_time, 1, time_scale, &path) != PF_Err_NONE ||
      !path)
    return;  // no path to follow: the output is the input
  const PathCheckout checkout(query, in_data.effect_ref, path_id, path);

  data_suites.emplace(in_data.pica_basicP);
  const auto& data = data_suites->Get<PF_PathDataSuite1>(kPFPathDataSuite, kPFPathDataSuiteVersion1);
  if (!data.PF_PathNumSegments || !data.PF_PathVertexInfo) ThrowBadCallback();

  A_long segments = 0;
  if (data.PF_PathNumSegments(in_data.effect_ref, path, &segments) != PF_Err_NONE || segments < 1) return;

  // Vertices 0 to `segments` inclusive; one the host cannot give is left out.
  std::vector<smeartrace::PF_PathVertex> vertices;
  for (int64_t i = 0; i <= segments; ++i) {
    ::PF_PathVertex vertex{};
    if (data.PF_PathVertexInfo(in_data.effect_ref, path, static_cast<A_long>(i), &vertex) == PF_Err_NONE)
      vertices.push_back(ToEngineVertex(vertex));
  }

  const BlurSettings settings = MakeBlurSettings(in_data, params);
  // Every core unless the loading program asks otherwise; the engine reports progress on this
  // thread whatever the count.
  const SmeartraceExecution request = AskLoadingProgram();
  PhaseTimings timings;
  ExecutionOptions options;
  options.threads = request.threads;
  if (request.phase_seconds) options.timings = &timings;
  engine(depth, ForwardProgress(in_data), vertices, source.view(), out_view, settings, options);
  HandBackTimings(request, timings);
}

}  // namespace smeartrace
