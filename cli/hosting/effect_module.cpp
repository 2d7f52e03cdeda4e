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
#include "control_table.h"
#include "param_settings.h"
#include "pixel_format.h"

#ifndef SMEARTRACE_BUILD_TREE_MODULE
#define SMEARTRACE_BUILD_TREE_MODULE ""
#endif

namespace smeartrace::cli {
namespace fs = std::filesystem;
namespace {

constexpr SPErr kSuiteNotFound = 1;
constexpr PF_Err kHostBadParam = PF_Err_BAD_CALLBACK_PARAM;

// Suites the module holds on this thread: a command acquires and releases its suites on the
// thread that sent it, so each thread's count returns to 0 when the command ends.
thread_local int t_suites_held = 0;

// The pixel format of the worlds of the frame this thread is rendering: the input and the
// output of one render always share it.
thread_local PF_PixelFormat t_pixel_format = PF_PixelFormat_INVALID;

struct PathOutline {
  std::span<const PF_PathVertex> vertices;
};

// Everything one render command needs from the host side, reached through effect_ref.
struct RenderCall {
  PathOutline outline;
  const std::function<std::span<const PF_PathVertex>(A_long)>* path_at = nullptr;
  A_u_long frames_per_second = kDefaultTimeScale;  // the host's time scale over its time step of 1
  const std::function<void(int32_t, int32_t)>* progress = nullptr;
  int checkouts = 0;
  int checkins = 0;
};

// ---- Suites ---------------------------------------------------------------------------------

PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* format) {
  if (!world || !format) return kHostBadParam;
  *format = t_pixel_format;
  return PF_Err_NONE;
}

// The path as it is at the time asked for, as a host answers for an animated mask: the time
// (in units of `time_scale` per second) is turned into a frame of this host's timeline.
PF_Err CheckoutPath(PF_ProgPtr effect_ref, PF_PathID id, A_long time, A_long, A_u_long time_scale,
                    PF_PathOutlinePtr* path) {
  auto* call = reinterpret_cast<RenderCall*>(effect_ref);
  if (!call || !path || id != EffectModule::kPathId) return kHostBadParam;
  if (call->path_at && *call->path_at) {
    if (time_scale == 0) return kHostBadParam;
    const int64_t scaled = static_cast<int64_t>(time) * static_cast<int64_t>(call->frames_per_second);
    const int64_t divisor = static_cast<int64_t>(time_scale);
    int64_t frame = scaled / divisor;
    if (scaled % divisor != 0 && scaled < 0) --frame;  // the frame the time falls in, also before 0
    if (frame < INT32_MIN || frame > INT32_MAX) return kHostBadParam;
    call->outline.vertices = (*call->path_at)(static_cast<A_long>(frame));
  }
  *path = reinterpret_cast<PF_PathOutlinePtr>(&call->outline);
  ++call->checkouts;
  return PF_Err_NONE;
}

PF_Err CheckinPath(PF_ProgPtr effect_ref, PF_PathID id, PF_Boolean, PF_PathOutlinePtr path) {
  auto* call = reinterpret_cast<RenderCall*>(effect_ref);
  if (!call || id != EffectModule::kPathId || path != reinterpret_cast<PF_PathOutlinePtr>(&call->outline)) {
    return kHostBadParam;
  }
  ++call->checkins;
  return PF_Err_NONE;
}

const PathOutline* OutlineOf(PF_ProgPtr effect_ref, PF_PathOutlinePtr path) {
  auto* call = reinterpret_cast<RenderCall*>(effect_ref);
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
int AnsiSprintf(A_char* buffer, const A_char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof(PF_OutData::return_msg), format, args);
  va_end(args);
  return n;
}

const PF_WorldSuite2 kWorldSuite = host_side::MakeWorldSuite(GetPixelFormat);
const PF_PathQuerySuite1 kPathQuerySuite = host_side::MakePathQuerySuite(CheckoutPath, CheckinPath);
const PF_PathDataSuite1 kPathDataSuite = host_side::MakePathDataSuite(PathNumSegments, PathVertexInfo);
const PF_ANSICallbacksSuite1 kAnsiSuite = host_side::MakeAnsiSuite(AnsiSprintf);

SPErr AcquireSuite(const char* name, int32_t version, const void** suite) {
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
      ++t_suites_held;
      return 0;
    }
  }
  *suite = nullptr;
  return kSuiteNotFound;
}

SPErr ReleaseSuite(const char*, int32_t) {
  --t_suites_held;
  return 0;
}

SPBasicSuite kBasicSuite = host_side::MakeBasicSuite(AcquireSuite, ReleaseSuite);

// ---- Callbacks ------------------------------------------------------------------------------

PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def) {
  auto* params = reinterpret_cast<std::vector<PF_ParamDef>*>(effect_ref);
  if (!params || !def) return kHostBadParam;
  // The value starts at the default, as a host sets up a new effect instance.
  const PF_ParamDef copy = host_side::InstalledParam(*def);
  if (index == kAppendParam || static_cast<size_t>(index) == params->size()) {
    params->push_back(copy);
  } else if (index > 0 && static_cast<size_t>(index) < params->size()) {
    (*params)[static_cast<size_t>(index)] = copy;
  } else {
    return kHostBadParam;
  }
  return PF_Err_NONE;
}

PF_Err ReportProgress(PF_ProgPtr effect_ref, A_long current, A_long total) {
  auto* call = reinterpret_cast<RenderCall*>(effect_ref);
  if (call && call->progress && *call->progress) (*call->progress)(current, total);
  return PF_Err_NONE;
}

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
  const A_Err registered = host_side::Register(library_.plugin_data_entry, registration_, &kBasicSuite);
  if (registered != PF_Err_NONE) throw CliError(CommandError("to register", registered));
  // The entry point is looked up by the name the module registered, as a host does.
  effect_main_ = reinterpret_cast<EffectMainProc>(library_.Symbol(registration_.entry_point.c_str()));
  if (!effect_main_) throw CliError(file.string() + " has no entry point \"" + registration_.entry_point + "\"");

  // The set-ups in the host's order (host_side/host_records.h), each with the records it needs.
  for (const PF_Cmd cmd : host_side::kStartCommands) SetUp(cmd);
  for (const PF_Cmd cmd : host_side::kInstanceCommands) SetUp(cmd);
}

void EffectModule::SetUp(PF_Cmd cmd) {
  PF_InData in = BaseInData();
  PF_OutData out{};
  switch (cmd) {
    case PF_Cmd_GLOBAL_SETUP:
      Send(cmd, in, global_setup_, "its global set-up");
      return;
    case PF_Cmd_PARAMS_SETUP:
      break;
    case PF_Cmd_SEQUENCE_SETUP:
      Send(cmd, in, out, "its sequence set-up");
      return;
    default:
      throw CliError("internal error: the renderer has no set-up for " + host_side::CommandName(cmd));
  }
  // Index 0, the input layer, is the host's own; its world arrives with each frame.
  params_.assign(1, host_side::InputLayerParam(host_side::MakeWorld(nullptr, 0, 0, 0, 0)));
  in.effect_ref = reinterpret_cast<PF_ProgPtr>(&params_);
  in.inter.add_param = AddParam;
  Send(cmd, in, out, "its parameter set-up");
  if (out.num_params != static_cast<A_long>(params_.size())) {
    throw CliError("the effect module declared " + std::to_string(params_.size()) + " parameters but reported " +
                   std::to_string(out.num_params));
  }
  // The renderer reads the controls by index (for the field picture, the path warnings and the
  // units in --help), so they must be the ones the control table this program was built with holds.
  for (size_t i = 1; i < params_.size(); ++i) {
    const ControlInfo* info = FindControl(static_cast<A_long>(i));
    if (!info || HostParamType(info->type) != params_[i].param_type || std::strcmp(info->name, params_[i].name) != 0) {
      throw CliError("the effect module declared parameter " + std::to_string(i) + " as \"" + params_[i].name +
                     "\", which this renderer does not know there");
    }
  }
}

// The set-downs a host sends when the effect is removed and the host quits. Their answers can
// change nothing any more.
EffectModule::~EffectModule() {
  for (const PF_Cmd cmd : host_side::kEndCommands) {
    PF_InData in = BaseInData();
    PF_OutData out{};
    effect_main_(cmd, &in, &out, nullptr, nullptr, nullptr);
  }
}

PF_InData EffectModule::BaseInData() const { return host_side::MakeInData(nullptr, kApplId, &kBasicSuite); }

void EffectModule::Send(PF_Cmd cmd, PF_InData& in, PF_OutData& out, const char* what) const {
  const PF_Err error = effect_main_(cmd, &in, &out, nullptr, nullptr, nullptr);
  if (error != PF_Err_NONE) throw CliError(CommandError(what, error));
  if (t_suites_held != 0) {
    t_suites_held = 0;
    throw CliError(std::string("the effect module kept a host suite after ") + what);
  }
}

std::string EffectModule::About() const {
  PF_InData in = BaseInData();
  PF_OutData out{};
  Send(PF_Cmd_ABOUT, in, out, "to answer the about command");
  return std::string(out.return_msg, strnlen(out.return_msg, sizeof out.return_msg));
}

void EffectModule::Render(const RenderRequest& request) const {
  const preview::ArgbImage& input = *request.input;
  preview::ArgbImage& output = *request.output;
  if (input.depth != output.depth || output.width > input.width || output.height > input.height) {
    throw CliError("internal error: output image does not fit the input");
  }
  if (request.params.size() != params_.size()) throw CliError("internal error: wrong number of parameters");

  const PF_WorldFlags deep = input.depth == PixelDepth::kArgb8 ? PF_WorldFlags{0} : PF_WorldFlags{PF_WorldFlag_DEEP};
  PF_EffectWorld output_world = host_side::MakeWorld(output.pixels.data(), output.stride(), output.width,
                                                     output.height, deep | PF_WorldFlag_WRITEABLE);
  t_pixel_format = PixelFormatOf(output.depth);

  // The input layer's world travels by value inside parameter 0.
  host_side::ParamList params(request.params);
  params[0] = host_side::InputLayerParam(host_side::MakeWorld(const_cast<unsigned char*>(input.pixels.data()),
                                                              input.stride(), input.width, input.height, deep));

  RenderCall call;
  call.outline.vertices = request.path;
  call.path_at = &request.path_at;
  call.frames_per_second = request.time_scale != 0 ? request.time_scale : kDefaultTimeScale;
  call.progress = &request.progress;

  PF_InData in = BaseInData();
  in.effect_ref = reinterpret_cast<PF_ProgPtr>(&call);
  in.current_time = request.current_time;
  in.time_scale = request.time_scale;
  in.downsample_x = request.downsample;
  in.downsample_y = request.downsample;
  in.width = input.width;
  in.height = input.height;
  in.extent_hint = {0, 0, output.width, output.height};
  in.inter.progress = ReportProgress;
  PF_OutData out{};
  const PF_Err error = host_side::RenderFrame(effect_main_, in, out, params.data(), &output_world);
  const bool suites_kept = t_suites_held != 0;
  t_suites_held = 0;
  if (error != PF_Err_NONE) throw CliError(CommandError("to render", error));
  if (suites_kept) throw CliError("the effect module kept a host suite after a render");
  if (call.checkouts != call.checkins) throw CliError("the effect module did not check its mask path back in");
}

fs::path FindModule(const std::string& explicit_path) {
  // The dynamic loader searches its library path for a name without a slash; a name the user
  // gives is a file, so a bare one is made to name the file in the current folder.
  const auto as_written = [](const std::string& name) {
    return name.find('/') == std::string::npos ? fs::path(".") / name : fs::path(name);
  };
  if (!explicit_path.empty()) return as_written(explicit_path);
  if (const char* env = std::getenv("SMEARTRACE_MODULE"); env && *env) return as_written(env);

  std::vector<fs::path> candidates;
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path dir = exe.parent_path();
    candidates.push_back(dir / "smeartrace.so");                               // beside the program
    candidates.push_back(dir.parent_path() / "lib" / "smeartrace" / "smeartrace.so");  // installed
    candidates.push_back(dir.parent_path() / "module" / "smeartrace.so");      // this build tree
  }
  if (*SMEARTRACE_BUILD_TREE_MODULE) candidates.push_back(SMEARTRACE_BUILD_TREE_MODULE);
  for (const fs::path& candidate : candidates) {
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  throw CliError("cannot find the effect module smeartrace.so: build it, or name it with --module or SMEARTRACE_MODULE");
}

}  // namespace smeartrace::cli
