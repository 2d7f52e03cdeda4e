// The recording host's suites: C function tables that forward to the current RecordingHost.
#include "recording_host.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host_records.h"

namespace smeartrace::testing {
namespace {

// Each thread has its own current host, so hosts rendering on different threads never answer each
// other's calls; the constructor and destructor keep these as a stack per thread.
thread_local RecordingHost* current_host = nullptr;

// Every C callback reaches its host through this, and it dereferences Current() unchecked, so a
// callback may only run while a RecordingHost lives on the calling thread.
RecordingHost& Host() { return *RecordingHost::Current(); }

// The suite tables hold plain function pointers, which cannot bind to members, so each free
// function below only forwards its arguments to the same-named member of the current host.
SPErr AcquireFn(const char* name, int32_t version, const void** suite) { return Host().Acquire(name, version, suite); }
SPErr ReleaseFn(const char* name, int32_t version) { return Host().Release(name, version); }
PF_Err GetPixelFormatFn(const PF_EffectWorld* world, PF_PixelFormat* format) {
  return Host().GetPixelFormat(world, format);
}
PF_Err CheckoutFn(PF_ProgPtr ref, PF_PathID id, A_long time, A_long step, A_u_long scale, PF_PathOutlinePtr* out) {
  return Host().CheckoutPath(ref, id, time, step, scale, out);
}
PF_Err CheckinFn(PF_ProgPtr ref, PF_PathID id, PF_Boolean changed, PF_PathOutlinePtr path) {
  return Host().CheckinPath(ref, id, changed, path);
}
PF_Err NumSegmentsFn(PF_ProgPtr ref, PF_PathOutlinePtr path, A_long* count) {
  return Host().NumSegments(ref, path, count);
}
PF_Err VertexInfoFn(PF_ProgPtr ref, PF_PathOutlinePtr path, A_long index, ::PF_PathVertex* vertex) {
  return Host().VertexInfo(ref, path, index, vertex);
}
// Logged as a bare "sprintf" event, without the format or arguments. vsnprintf writes at most 255
// characters plus the terminator and returns the full length it wanted, so a 300-character result
// returns 300 with only 255 stored.
int SprintfFn(A_char* buffer, const A_char* format, ...) {
  Host().events.push_back("sprintf");
  va_list args;
  va_start(args, format);
  // The host's field is 256 bytes, the size of return_msg.
  const int n = std::vsnprintf(buffer, 256, format, args);
  va_end(args);
  return n;
}
PF_Err AddParamFn(PF_ProgPtr ref, PF_ParamIndex index, PF_ParamDef* def) { return Host().AddParam(ref, index, def); }
PF_Err ProgressFn(PF_ProgPtr ref, A_long current, A_long total) { return Host().ReportProgress(ref, current, total); }

// Built once and shared by every host; which host answers is decided per call through Current(),
// not by the table.
const SPBasicSuite kBasicSuite = host_side::MakeBasicSuite(AcquireFn, ReleaseFn);
const PF_WorldSuite2 kWorldSuite = host_side::MakeWorldSuite(GetPixelFormatFn);
const PF_PathQuerySuite1 kPathQuerySuite = host_side::MakePathQuerySuite(CheckoutFn, CheckinFn);
const PF_PathDataSuite1 kPathDataSuite = host_side::MakePathDataSuite(NumSegmentsFn, VertexInfoFn);
const PF_ANSICallbacksSuite1 kAnsiSuite = host_side::MakeAnsiSuite(SprintfFn);

// Only these exact name and version pairs get a table; any other pair, including a newer version
// of a known suite, gets null, which Acquire turns into kInjectedError.
const void* TableFor(const std::string& name, A_long version) {
  if (name == kPFWorldSuite && version == 2) return &kWorldSuite;
  if (name == kPFPathQuerySuite && version == 1) return &kPathQuerySuite;
  if (name == kPFPathDataSuite && version == 1) return &kPathDataSuite;
  if (name == kPFANSISuite && version == 1) return &kAnsiSuite;
  return nullptr;
}

}  // namespace

// Saves whatever host was current on this thread and takes its place; the destructor restores it,
// so hosts on one thread must end in reverse order of creation.
RecordingHost::RecordingHost() : previous_(current_host) { current_host = this; }
RecordingHost::~RecordingHost() { current_host = previous_; }

RecordingHost* RecordingHost::Current() { return current_host; }

PF_InData RecordingHost::InData() {
  // With basic_suite_present false the module gets no basic suite at all and cannot acquire
  // anything.
  PF_InData in = host_side::MakeInData(effect_ref(), 0x46584858 /* 'FXHX' */,
                                       basic_suite_present ? const_cast<SPBasicSuite*>(&kBasicSuite) : nullptr, 24);
  // Set after MakeInData so the interaction callbacks reach this host's forwarders.
  in.inter.add_param = AddParamFn;
  in.inter.progress = ProgressFn;
  return in;
}

// Every request is logged, even failing ones. A missing table or a kError fault fails before
// anything counts as held. A kNullTable fault still succeeds, hands back null and counts as held,
// so it must be released for Balanced. Acquiring the world suite twice leaves two entries in the
// multiset and outstanding_suites at 2.
SPErr RecordingHost::Acquire(const char* name, int32_t version, const void** suite) {
  events.push_back("acquire " + std::string(name) + " " + std::to_string(version));
  const void* table = TableFor(name, version);
  const auto fault = suite_faults.find(name);
  if (!table || (fault != suite_faults.end() && fault->second == SuiteFault::kError)) return kInjectedError;
  if (fault != suite_faults.end() && fault->second == SuiteFault::kNullTable) table = nullptr;
  *suite = table;
  acquired.emplace_back(name, version);
  held_.emplace(name, version);
  ++outstanding_suites;
  return PF_Err_NONE;
}

// Each call removes one matching acquisition of the same name and version. A release of something
// not held counts in unmatched_releases and fails, which makes Balanced false.
SPErr RecordingHost::Release(const char* name, int32_t version) {
  events.push_back("release " + std::string(name) + " " + std::to_string(version));
  const auto it = held_.find({name, version});
  if (it == held_.end()) {
    ++unmatched_releases;
    return kInjectedError;
  }
  held_.erase(it);
  --outstanding_suites;
  return PF_Err_NONE;
}

PF_Err RecordingHost::GetPixelFormat(const PF_EffectWorld*, PF_PixelFormat* format) {
  events.push_back("get pixel format");
  *format = pixel_format;
  return PF_Err_NONE;
}

// A foreign ref flags bad_handles but the call goes on. With checkout_error set, the attempt is
// still logged in checkouts, but out is left unwritten and nothing is counted open. With
// checkout_null_handle set, it succeeds with null, also not counted.
PF_Err RecordingHost::CheckoutPath(PF_ProgPtr ref, PF_PathID id, A_long time, A_long step, A_u_long scale,
                              PF_PathOutlinePtr* out) {
  events.push_back("checkout");
  if (ref != effect_ref()) bad_handles = true;
  checkouts.push_back({ref, id, time, step, scale});
  if (checkout_error != PF_Err_NONE) return checkout_error;
  *out = checkout_null_handle ? nullptr : path_handle();
  if (!checkout_null_handle) ++checkouts_open_;
  return PF_Err_NONE;
}

// Every checkin decrements the open count, so a checkin with no counted checkout drives it below
// zero and Balanced false.
PF_Err RecordingHost::CheckinPath(PF_ProgPtr ref, PF_PathID id, PF_Boolean changed, PF_PathOutlinePtr path) {
  events.push_back("checkin");
  if (ref != effect_ref() || path != path_handle()) bad_handles = true;
  checkins.push_back({ref, id, changed, path});
  --checkouts_open_;
  return PF_Err_NONE;
}

// Without the override, five vertices give 4 segments and an empty path gives -1; this->path names
// the member, not the parameter.
PF_Err RecordingHost::NumSegments(PF_ProgPtr ref, PF_PathOutlinePtr path, A_long* count) {
  events.push_back("segments");
  if (ref != effect_ref() || path != path_handle()) bad_handles = true;
  if (segment_count_error != PF_Err_NONE) return segment_count_error;
  *count = segment_count_override ? segment_count : static_cast<A_long>(this->path.size()) - 1;
  return PF_Err_NONE;
}

// The index is logged before it is checked, so tests see out-of-range requests too. A failing,
// negative or too-large index leaves vertex unwritten.
PF_Err RecordingHost::VertexInfo(PF_ProgPtr ref, PF_PathOutlinePtr path, A_long index, ::PF_PathVertex* vertex) {
  events.push_back("vertex " + std::to_string(index));
  if (ref != effect_ref() || path != path_handle()) bad_handles = true;
  vertex_requests.push_back(index);
  if (failing_vertices.count(index) || index < 0 || static_cast<size_t>(index) >= this->path.size())
    return kInjectedError;
  *vertex = this->path[static_cast<size_t>(index)];
  return PF_Err_NONE;
}

// The definition is copied before the fault lookup, so a failed add is still recorded; faults
// match def->name.
PF_Err RecordingHost::AddParam(PF_ProgPtr ref, PF_ParamIndex index, PF_ParamDef* def) {
  added_params.push_back({ref, index, *def});
  const auto fault = add_param_faults.find(def->name);
  return fault == add_param_faults.end() ? PF_Err_NONE : fault->second;
}

PF_Err RecordingHost::ReportProgress(PF_ProgPtr ref, A_long current, A_long total) {
  progress.push_back({ref, current, total});
  return PF_Err_NONE;
}

}  // namespace smeartrace::testing

// The debug channel the module looks for in the process that loads it (see module/debug_output.h).
// On Windows the module writes to the system's own, which Wine shows.
#ifndef _WIN32
extern "C" __attribute__((visibility("default"))) void OutputDebugStringA(const char* text) {
  // Text arriving while no host is current on this thread is dropped; it is copied, so the
  // caller's buffer may go away.
  if (auto* host = smeartrace::testing::RecordingHost::Current()) host->debug_lines.emplace_back(text);
}
#endif
