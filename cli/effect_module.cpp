// The two exported entry points (loaded through ModuleLibrary) and the host's half of every callback and suite the
// module uses. Each render command carries its own RenderCall through effect_ref, so frames can
// render on several threads at once with no shared state beyond the constant suite tables.
#include "effect_module.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli_error.h"

#ifndef SMEARTRACE_BUILD_TREE_MODULE
// An empty string means there is no compiled-in candidate; FindModule tests its first character
// before adding it.
#define SMEARTRACE_BUILD_TREE_MODULE ""
#endif

namespace smeartrace::cli {
namespace fs = std::filesystem;
namespace {

// Any nonzero SPErr means failure to the module; this one is used for an unknown suite.
constexpr SPErr kSuiteNotFound = 1;
constexpr PF_Err kHostBadParam = PF_Err_BAD_CALLBACK_PARAM;

// A world together with the pixel format the world suite reports for it. The world comes first
// so that the PF_EffectWorld pointer the module hands back leads to the whole record.
struct HostWorld {
  // Because the world is the first member and the static_assert guarantees standard layout, the
  // world's address is the record's address. GetPixelFormat relies on this in its
  // reinterpret_cast.
  PF_EffectWorld world;
  PF_PixelFormat format;
};
static_assert(std::is_standard_layout_v<HostWorld>);

struct PathOutline {
  std::span<const PF_PathVertex> vertices;
};

// Everything one render command needs from the host side, reached through effect_ref.
struct RenderCall {
  PathOutline outline;
  // May be null or hold an empty function. In that case CheckoutPath hands out the fixed outline
  // set by Render.
  const std::function<std::span<const PF_PathVertex>(A_long)>* path_at = nullptr;
  A_u_long frames_per_second = 25;  // the host's time scale over its time step of 1
  const std::function<void(int32_t, int32_t)>* progress = nullptr;
  // Render compares these two counts after the render command to detect a path that was checked
  // out and never checked back in.
  int checkouts = 0;
  int checkins = 0;
};

PF_PixelFormat PixelFormatOf(PixelDepth depth) {
  switch (depth) {
    case PixelDepth::kArgb8: return PF_PixelFormat_ARGB32;
    case PixelDepth::kArgb16: return PF_PixelFormat_ARGB64;
    case PixelDepth::kArgbFloat: break;
  }
  // Float and any value not listed fall through to the 128-bit format.
  return PF_PixelFormat_ARGB128;
}

// ---- Suites ---------------------------------------------------------------------------------

PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* format) {
  if (!world || !format) return kHostBadParam;
  *format = reinterpret_cast<const HostWorld*>(world)->format;
  return PF_Err_NONE;
}

// The path as it is at the time asked for, as a host answers for an animated mask: the time
// (in units of `time_scale` per second) is turned into a frame of this host's timeline.
PF_Err CheckoutPath(PF_ProgPtr effect_ref, PF_PathID id, A_long time, A_long, A_u_long time_scale,
                    PF_PathOutlinePtr* path) {
  auto* call = static_cast<RenderCall*>(effect_ref);
  if (!call || !path || id != EffectModule::kPathId) return kHostBadParam;
  if (call->path_at && *call->path_at) {
    if (time_scale == 0) return kHostBadParam;
    // The product is formed in 64 bits so a large time times the frame rate cannot overflow. For
    // example, time 3 at scale 100 and 25 fps gives 75 / 100, which is frame 0.
    const int64_t scaled = static_cast<int64_t>(time) * static_cast<int64_t>(call->frames_per_second);
    const int64_t divisor = static_cast<int64_t>(time_scale);
    int64_t frame = scaled / divisor;
    // Division truncates toward zero, so a negative time is moved down one frame. Time -1 at scale
    // 100 gives -25 / 100, truncated to 0 and corrected to -1.
    if (scaled % divisor != 0 && scaled < 0) --frame;  // the frame the time falls in, also before 0
    if (frame < INT32_MIN || frame > INT32_MAX) return kHostBadParam;
    call->outline.vertices = (*call->path_at)(static_cast<A_long>(frame));
  }
  *path = reinterpret_cast<PF_PathOutlinePtr>(&call->outline);
  ++call->checkouts;
  return PF_Err_NONE;
}

PF_Err CheckinPath(PF_ProgPtr effect_ref, PF_PathID id, PF_Boolean, PF_PathOutlinePtr path) {
  auto* call = static_cast<RenderCall*>(effect_ref);
  // Only the handle this call gave out is accepted, and only for the one path id.
  if (!call || id != EffectModule::kPathId || path != reinterpret_cast<PF_PathOutlinePtr>(&call->outline)) {
    return kHostBadParam;
  }
  ++call->checkins;
  return PF_Err_NONE;
}

const PathOutline* OutlineOf(PF_ProgPtr effect_ref, PF_PathOutlinePtr path) {
  auto* call = static_cast<RenderCall*>(effect_ref);
  if (!call || path != reinterpret_cast<PF_PathOutlinePtr>(&call->outline)) return nullptr;
  return &call->outline;
}

PF_Err PathNumSegments(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long* segments) {
  const PathOutline* outline = OutlineOf(effect_ref, path);
  if (!outline || !segments) return kHostBadParam;
  *segments = outline->vertices.empty() ? 0 : static_cast<A_long>(outline->vertices.size() - 1);
  return PF_Err_NONE;
}

PF_Err PathVertexInfo(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long which, ::PF_PathVertex* vertex) {
  const PathOutline* outline = OutlineOf(effect_ref, path);
  if (!outline || !vertex || which < 0 || static_cast<size_t>(which) >= outline->vertices.size()) {
    return kHostBadParam;
  }
  const PF_PathVertex& v = outline->vertices[static_cast<size_t>(which)];
  *vertex = ::PF_PathVertex{v.x, v.y, v.tan_in_x, v.tan_in_y, v.tan_out_x, v.tan_out_y};
  return PF_Err_NONE;
}

// The host's sprintf has no buffer size; the module only formats its about text into the
// 256-byte return message, so the output is cut to that size.
A_long AnsiSprintf(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // vsnprintf stops at the buffer size and always terminates the text. The returned count is the
  // full length the text would have had, so it can exceed what was written.
  const int n = std::vsnprintf(buffer, sizeof(PF_OutData::return_msg), format, args);
  va_end(args);
  return n;
}

// Entries this host does not provide are null; only the function at the end of each table is
// served.
const PF_WorldSuite2 kWorldSuite = {nullptr, nullptr, GetPixelFormat};
const PF_PathQuerySuite1 kPathQuerySuite = {nullptr, nullptr, CheckoutPath, CheckinPath};
const PF_PathDataSuite1 kPathDataSuite = {nullptr, PathNumSegments, PathVertexInfo};
const PF_ANSICallbacksSuite1 kAnsiSuite = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, AnsiSprintf};

// Both the name and the exact version must match, so a request for any other version of a listed
// suite fails. On failure `*suite` is set to null.
SPErr AcquireSuite(const char* name, A_long version, const void** suite) {
  if (!name || !suite) return kSuiteNotFound;
  struct Entry {
    const char* name;
    A_long version;
    const void* table;
  };
  static const Entry kSuites[] = {
      {kPFWorldSuite, kPFWorldSuiteVersion2, &kWorldSuite},
      {kPFPathQuerySuite, kPFPathQuerySuiteVersion1, &kPathQuerySuite},
      {kPFPathDataSuite, kPFPathDataSuiteVersion1, &kPathDataSuite},
      {kPFANSISuite, kPFANSISuiteVersion1, &kAnsiSuite},
  };
  for (const Entry& entry : kSuites) {
    if (version == entry.version && std::strcmp(name, entry.name) == 0) {
      *suite = entry.table;
      return 0;
    }
  }
  *suite = nullptr;
  return kSuiteNotFound;
}

// The tables are static constants, so releasing a suite has nothing to undo.
SPErr ReleaseSuite(const char*, A_long) { return 0; }

SPBasicSuite kBasicSuite = {AcquireSuite, ReleaseSuite};

// ---- Callbacks ------------------------------------------------------------------------------

PF_Err RegisterEffect(PF_PluginDataPtr in_ptr, const char* name, const char* match_name, const char* category,
                      const char* entry_point_name, A_long kind, A_long major, A_long minor, A_long reserved) {
  // `in_ptr` is the Registration passed in by the EffectModule constructor through
  // plugin_data_entry. Null strings from the module become empty strings.
  auto* r = static_cast<Registration*>(in_ptr);
  auto text = [](const char* s) { return s ? std::string(s) : std::string(); };
  *r = Registration{text(name), text(match_name), text(category), text(entry_point_name), kind, major, minor, reserved};
  return PF_Err_NONE;
}

PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def) {
  // During parameter set-up, effect_ref is the EffectModule's params_ vector.
  auto* params = static_cast<std::vector<PF_ParamDef>*>(effect_ref);
  if (!params || !def) return kHostBadParam;
  PF_ParamDef copy = *def;
  // The last byte is forced to zero so that the name can be used as a C string even if the module
  // filled the whole array.
  copy.name[sizeof copy.name - 1] = '\0';
  // The value starts at the default, as a host sets up a new effect instance.
  switch (copy.param_type) {
    case PF_Param_FLOAT_SLIDER: copy.u.fs_d.value = copy.u.fs_d.dflt; break;
    case PF_Param_SLIDER: copy.u.sd.value = copy.u.sd.dflt; break;
    case PF_Param_CHECKBOX: copy.u.bd.value = copy.u.bd.dflt; break;
    case PF_Param_PATH: copy.u.path_d.path_id = copy.u.path_d.dflt; break;
    default: break;
  }
  // A parameter is either appended or replaces an existing one above index 0. Index 0, the input
  // layer, and any index past the end are refused.
  if (index == PF_ParamIndex_APPEND || static_cast<size_t>(index) == params->size()) {
    params->push_back(copy);
  } else if (index > 0 && static_cast<size_t>(index) < params->size()) {
    (*params)[static_cast<size_t>(index)] = copy;
  } else {
    return kHostBadParam;
  }
  return PF_Err_NONE;
}

PF_Err ReportProgress(PF_ProgPtr effect_ref, A_long current, A_long total) {
  auto* call = static_cast<RenderCall*>(effect_ref);
  if (call && call->progress && *call->progress) (*call->progress)(current, total);
  return PF_Err_NONE;
}

// The result reads, for example, "the effect module failed to render (error N: ...)", where the
// hint is added only for the two codes it knows.
std::string CommandError(const char* what, PF_Err error) {
  std::string text = std::string("the effect module failed ") + what + " (error " + std::to_string(error);
  if (error == PF_Err_INTERNAL_STRUCT_DAMAGED) text += ": out of memory or an internal failure";
  if (error == PF_Err_BAD_CALLBACK_PARAM) text += ": a host suite it needs was missing";
  return text + ")";
}

}  // namespace

namespace {

ModuleLibrary LoadOrThrow(const fs::path& file) {
  std::string error;
  ModuleLibrary library = ModuleLibrary::Open(file.string(), error);
  if (!library) throw CliError(error);
  return library;
}

}  // namespace

EffectModule::EffectModule(const fs::path& file) : file_(file), library_(LoadOrThrow(file)) {
  // The steps must run in this order: registration supplies the entry point's name, and global
  // set-up runs before parameter set-up.
  const PF_Err registered = library_.plugin_data_entry(&registration_, RegisterEffect);
  if (registered != PF_Err_NONE) throw CliError(CommandError("to register", registered));
  // The entry point is looked up by the name the module registered, as a host does.
  effect_main_ = reinterpret_cast<PF_EffectMainFunc>(library_.Symbol(registration_.entry_point.c_str()));
  if (!effect_main_) throw CliError(file.string() + " has no entry point \"" + registration_.entry_point + "\"");

  PF_InData in = BaseInData();
  PF_Err error = effect_main_(PF_Cmd_GLOBAL_SETUP, &in, &global_setup_, nullptr, nullptr, nullptr);
  if (error != PF_Err_NONE) throw CliError(CommandError("its global set-up", error));

  // The layer is filled in first, so every parameter the module appends lands at index 1 or later.
  params_.assign(1, PF_ParamDef{});  // index 0: the input layer
  params_[0].param_type = PF_Param_LAYER;
  in.effect_ref = &params_;
  in.add_param = AddParam;
  PF_OutData out{};
  error = effect_main_(PF_Cmd_PARAMS_SETUP, &in, &out, nullptr, nullptr, nullptr);
  if (error != PF_Err_NONE) throw CliError(CommandError("its parameter set-up", error));
  // A mismatch means the module's count disagrees with what it added through add_param.
  if (out.num_params != static_cast<A_long>(params_.size())) {
    throw CliError("the effect module declared " + std::to_string(params_.size()) + " parameters but reported " +
                   std::to_string(out.num_params));
  }
}

EffectModule::~EffectModule() = default;

PF_InData EffectModule::BaseInData() const {
  PF_InData in{};
  in.appl_id = kApplId;
  // A step of 1 over a scale of 25 matches the 25 frames per second that RenderCall and Render
  // fall back to.
  in.time_step = 1;
  in.time_scale = 25;
  in.downsample_x = PF_RationalScale{1, 1};
  in.downsample_y = PF_RationalScale{1, 1};
  in.pica_basicP = &kBasicSuite;
  return in;
}

std::string EffectModule::About() const {
  PF_InData in = BaseInData();
  PF_OutData out{};
  const PF_Err error = effect_main_(PF_Cmd_ABOUT, &in, &out, nullptr, nullptr, nullptr);
  if (error != PF_Err_NONE) throw CliError(CommandError("to answer the about command", error));
  // strnlen bounds the length, so a message without a terminating zero is cut at the buffer size.
  return std::string(out.return_msg, strnlen(out.return_msg, sizeof out.return_msg));
}

void EffectModule::Render(const RenderRequest& request) const {
  const ArgbImage& input = *request.input;
  ArgbImage& output = *request.output;
  // The output may be smaller than the input but never larger, and both must share one pixel
  // depth.
  if (input.depth != output.depth || output.width > input.width || output.height > input.height) {
    throw CliError("internal error: output image does not fit the input");
  }
  if (request.params.size() != params_.size()) throw CliError("internal error: wrong number of parameters");

  HostWorld input_world{{const_cast<unsigned char*>(input.pixels.data()), input.stride(), input.width, input.height},
                        PixelFormatOf(input.depth)};
  HostWorld output_world{{output.pixels.data(), output.stride(), output.width, output.height},
                         PixelFormatOf(output.depth)};

  std::vector<PF_ParamDef> params = request.params;
  // Slot 0 points at the local input world, which lives until this function returns, past the
  // render command.
  params[0].u.ld = &input_world.world;
  std::vector<PF_ParamDef*> pointers;
  for (PF_ParamDef& p : params) pointers.push_back(&p);

  RenderCall call;
  call.outline.vertices = request.path;
  call.path_at = &request.path_at;
  // Frame conversion falls back to 25 per second when the request gives no scale, while the module
  // still sees the request's own time_scale.
  call.frames_per_second = request.time_scale != 0 ? request.time_scale : 25;
  call.progress = &request.progress;

  PF_InData in = BaseInData();
  in.effect_ref = &call;
  in.current_time = request.current_time;
  in.time_scale = request.time_scale;
  in.downsample_x = request.downsample;
  in.downsample_y = request.downsample;
  in.progress = ReportProgress;
  PF_OutData out{};
  const PF_Err error = effect_main_(PF_Cmd_RENDER, &in, &out, pointers.data(), &output_world.world, nullptr);
  if (error != PF_Err_NONE) throw CliError(CommandError("to render", error));
  // Every path checkout must be matched by a checkin before the render counts as done.
  if (call.checkouts != call.checkins) throw CliError("the effect module did not check its mask path back in");
}

// The first match wins, in this order: an explicit path, then SMEARTRACE_MODULE, then locations
// relative to the running program, then the compiled-in build path. Relative locations are found
// through /proc/self/exe, so they exist only where that link does.
fs::path FindModule(const std::string& explicit_path) {
  if (!explicit_path.empty()) return explicit_path;
  if (const char* env = std::getenv("SMEARTRACE_MODULE"); env && *env) return env;

  std::vector<fs::path> candidates;
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path dir = exe.parent_path();
    candidates.push_back(dir / "smeartrace.so");                               // beside the program
    candidates.push_back(dir.parent_path() / "lib" / "smeartrace" / "smeartrace.so");  // installed
    candidates.push_back(dir.parent_path() / "host" / "smeartrace.so");        // this build tree
  }
  if (*SMEARTRACE_BUILD_TREE_MODULE) candidates.push_back(SMEARTRACE_BUILD_TREE_MODULE);
  for (const fs::path& candidate : candidates) {
    // Only regular files count. `error` keeps a missing or unreadable candidate from throwing, so
    // the search goes on to the next one.
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  throw CliError("cannot find the effect module smeartrace.so: build it, or name it with --module or SMEARTRACE_MODULE");
}

}  // namespace smeartrace::cli
