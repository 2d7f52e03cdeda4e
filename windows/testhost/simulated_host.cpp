// The simulated host's callbacks and suites; see simulated_host.h.
#include "simulated_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "host_records.h"
#include "text_format.h"

// The checked-out path handle is the address of one of these: any non-null value serves.
struct PF_PathOutline {
  // A field only so that the struct is complete and t_outline has an address; its value is never
  // read.
  int32_t unused;
};

namespace smeartrace::testhost {

namespace {

// The serving host for this thread, set by the constructor. Every callback below dereferences it,
// so none may run on a thread without a live host.
thread_local SimulatedHost* t_host = nullptr;
// Its address is the only non-null path handle CheckoutPath hands out; the checkin and
// num_segments callbacks compare against it to log own_handle.
thread_local PF_PathOutline t_outline{};

// The constructor makes the host's own address its effect_ref, so a mismatch means the module
// passed a ref that this host did not give it.
bool IsOwnRef(PF_ProgPtr effect_ref) { return effect_ref == reinterpret_cast<PF_ProgPtr>(t_host); }

// A foreign ref is logged, but the definition is still stored, as a copy taken when the call is
// made.
PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def) {
  if (!IsOwnRef(effect_ref)) t_host->calls.push_back("add_param with a foreign effect_ref");
  t_host->declared.push_back(*def);
  t_host->declared_indices.push_back(index);
  return PF_Err_NONE;
}

// Recorded as text, for example "3/10" for current 3 of total 10.
PF_Err Progress(PF_ProgPtr effect_ref, A_long current, A_long total) {
  if (!IsOwnRef(effect_ref)) t_host->calls.push_back("progress with a foreign effect_ref");
  t_host->progress.push_back(std::to_string(current) + "/" + std::to_string(total));
  return PF_Err_NONE;
}

PF_Err GetPixelFormat(const PF_EffectWorld* /*world*/, PF_PixelFormat* pixel_format) {
  t_host->calls.push_back("world.get_pixel_format");
  *pixel_format = t_host->pixel_format;
  return PF_Err_NONE;
}

// Logs the request, with own_ref as 0 or 1. It returns &t_outline only when unique_id equals
// path_id; otherwise it returns a null handle but still reports PF_Err_NONE.
PF_Err CheckoutPath(PF_ProgPtr effect_ref, PF_PathID unique_id, A_long what_time, A_long time_step,
                    A_u_long time_scale, PF_PathOutlinePtr* path) {
  t_host->calls.push_back(Format("path.checkout id=%d time=%d step=%d scale=%u own_ref=%d", unique_id, what_time,
                                 time_step, time_scale, IsOwnRef(effect_ref)));
  *path = unique_id == t_host->path_id ? &t_outline : nullptr;
  return PF_Err_NONE;
}

PF_Err CheckinPath(PF_ProgPtr effect_ref, PF_PathID unique_id, PF_Boolean changed, PF_PathOutlinePtr path) {
  t_host->calls.push_back(Format("path.checkin id=%d changed=%d own_handle=%d own_ref=%d", unique_id, changed,
                                 path == &t_outline, IsOwnRef(effect_ref)));
  return PF_Err_NONE;
}

PF_Err PathNumSegments(PF_ProgPtr /*effect_ref*/, PF_PathOutlinePtr path, A_long* num_segments) {
  t_host->calls.push_back(Format("path.num_segments own_handle=%d", path == &t_outline));
  *num_segments = t_host->path.segments;
  return PF_Err_NONE;
}

// Ignores the handle. The index is logged before it is checked; indices outside 0..size-1 return
// PF_Err_BAD_CALLBACK_PARAM and leave *vertex unchanged.
PF_Err PathVertexInfo(PF_ProgPtr /*effect_ref*/, PF_PathOutlinePtr /*path*/, A_long which_vertex,
                      PF_PathVertex* vertex) {
  t_host->calls.push_back(Format("path.vertex %d", which_vertex));
  const auto& vertices = t_host->path.vertices;
  if (which_vertex < 0 || static_cast<size_t>(which_vertex) >= vertices.size()) return PF_Err_BAD_CALLBACK_PARAM;
  *vertex = vertices[static_cast<size_t>(which_vertex)];
  return PF_Err_NONE;
}

int AnsiSprintf(A_char* buffer, const A_char* format, ...) {
  t_host->calls.push_back("ansi.sprintf");
  va_list args;
  va_start(args, format);
  // The host's field is 256 bytes, the size of return_msg.
  const int written = std::vsnprintf(buffer, 256, format, args);
  va_end(args);
  // vsnprintf's count can exceed 255 when the output was truncated.
  return written;
}

// The suite tables are built once at static initialization, and FindSuite hands out their
// addresses, so each acquire of a suite returns the same table.
const PF_WorldSuite2 kWorldSuite = host_side::MakeWorldSuite(GetPixelFormat);
const PF_PathQuerySuite1 kPathQuerySuite = host_side::MakePathQuerySuite(CheckoutPath, CheckinPath);
const PF_PathDataSuite1 kPathDataSuite = host_side::MakePathDataSuite(PathNumSegments, PathVertexInfo);
const PF_ANSICallbacksSuite1 kAnsiSuite = host_side::MakeAnsiSuite(AnsiSprintf);

// Only the exact name and version match; any other version of a known suite gets null.
const void* FindSuite(const std::string& name, A_long version) {
  if (name == kPFWorldSuite && version == kPFWorldSuiteVersion2) return &kWorldSuite;
  if (name == kPFPathQuerySuite && version == kPFPathQuerySuiteVersion1) return &kPathQuerySuite;
  if (name == kPFPathDataSuite && version == kPFPathDataSuiteVersion1) return &kPathDataSuite;
  if (name == kPFANSISuite && version == kPFANSISuiteVersion1) return &kAnsiSuite;
  return nullptr;
}

// On failure *suite is null, 1 is returned and suites_held is unchanged; each success adds one.
SPErr AcquireSuite(const char* name, int32_t version, const void** suite) {
  t_host->calls.push_back(Format("acquire \"%s\" v%d", name, version));
  *suite = FindSuite(name, version);
  if (!*suite) return 1;
  ++t_host->suites_held;
  return 0;
}

// Any known name and version is counted down, whether or not it was acquired, so unmatched
// releases drive suites_held below zero.
SPErr ReleaseSuite(const char* name, int32_t version) {
  t_host->calls.push_back(Format("release \"%s\" v%d", name, version));
  if (!FindSuite(name, version)) return 1;
  --t_host->suites_held;
  return 0;
}

}  // namespace

// Saves the previously serving host before installing this one, so hosts nest per thread.
SimulatedHost::SimulatedHost() : previous_(t_host) {
  t_host = this;
  basic_suite_ = host_side::MakeBasicSuite(AcquireSuite, ReleaseSuite);
  // The effect ref is this object's address, which is what IsOwnRef checks every callback against.
  in_data = host_side::MakeInData(reinterpret_cast<PF_ProgPtr>(this), 0x46585443 /* 'FXTC' */, &basic_suite_, 24);
  // Set after MakeInData, so these are the add_param and progress callbacks that in_data carries.
  in_data.inter.add_param = AddParam;
  in_data.inter.progress = Progress;
  // Zeroed so that any field the module does not set reads as zero.
  std::memset(&out_data, 0, sizeof out_data);
}

SimulatedHost::~SimulatedHost() {
  // Hands the thread back to the earlier host only when this one is still the serving host.
  if (t_host == this) t_host = previous_;
}

}  // namespace smeartrace::testhost
