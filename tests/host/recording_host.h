// The recording host of every test program that drives the module in-process: the module's
// tests, the fuzz target, and the scripted session the native and Windows builds run and compare
// (windows/testhost/). Implements the basic, world, path query, path data and ANSI suites and the
// add-parameter and progress callbacks, logs every call, and fails on request. One RecordingHost
// is current per thread while it lives, so threads can render side by side; the one made before
// it serves again when it ends.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host_api.h"

namespace smeartrace::testing {

enum class SuiteFault { kNone, kError, kNullTable };

class RecordingHost {
 public:
  RecordingHost();
  ~RecordingHost();
  RecordingHost(const RecordingHost&) = delete;
  RecordingHost& operator=(const RecordingHost&) = delete;

  // ---- What the host does (set before a command) ----
  bool basic_suite_present = true;
  std::map<std::string, SuiteFault> suite_faults;  // by suite name
  PF_PixelFormat pixel_format = PF_PixelFormat_ARGB32;
  PF_Err checkout_error = PF_Err_NONE;
  bool checkout_null_handle = false;
  PF_Err segment_count_error = PF_Err_NONE;
  std::vector<::PF_PathVertex> path;  // vertex i is path[i]; segments are path.size() - 1 unless...
  bool segment_count_override = false;
  A_long segment_count = 0;         // ...overridden here
  std::set<A_long> failing_vertices;
  std::map<std::string, PF_Err> add_param_faults;  // by parameter name

  // ---- What the module did ----
  struct Checkout {
    PF_ProgPtr effect_ref;
    PF_PathID path_id;
    A_long time, time_step;
    A_u_long time_scale;
  };
  struct Checkin {
    PF_ProgPtr effect_ref;
    PF_PathID path_id;
    PF_Boolean changed;
    PF_PathOutlinePtr path;
  };
  struct AddedParam {
    PF_ProgPtr effect_ref;
    PF_ParamIndex index;
    PF_ParamDef def;
  };
  struct Progress {
    PF_ProgPtr effect_ref;
    A_long current, total;
  };
  std::vector<std::string> events;  // suites, checkouts, path reads and sprintf, in call order
  std::vector<Checkout> checkouts;
  std::vector<Checkin> checkins;
  std::vector<A_long> vertex_requests;
  std::vector<AddedParam> added_params;
  std::vector<Progress> progress;
  std::vector<std::string> debug_lines;
  std::vector<std::pair<std::string, A_long>> acquired;  // successful acquisitions, in order
  int outstanding_suites = 0;  // acquisitions not yet released
  int unmatched_releases = 0;  // releases of suites not held
  bool bad_handles = false;    // a call came with a handle or effect_ref this host never gave

  // A PF_InData wired to this host; change fields freely afterwards.
  PF_InData InData();
  PF_ProgPtr effect_ref() { return reinterpret_cast<PF_ProgPtr>(&effect_token_); }
  PF_PathOutlinePtr path_handle() { return reinterpret_cast<PF_PathOutlinePtr>(&path_token_); }

  // Every acquisition released and every checkout checked in.
  bool Balanced() const {
    return outstanding_suites == 0 && unmatched_releases == 0 && checkouts_open_ == 0 && !bad_handles;
  }
  int checkouts_open() const { return checkouts_open_; }

  static RecordingHost* Current();

  // Callback implementations (public so the C tables can reach them).
  SPErr Acquire(const char* name, int32_t version, const void** suite);
  SPErr Release(const char* name, int32_t version);
  PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* format);
  PF_Err CheckoutPath(PF_ProgPtr ref, PF_PathID id, A_long time, A_long step, A_u_long scale, PF_PathOutlinePtr* out);
  PF_Err CheckinPath(PF_ProgPtr ref, PF_PathID id, PF_Boolean changed, PF_PathOutlinePtr path);
  PF_Err NumSegments(PF_ProgPtr ref, PF_PathOutlinePtr path, A_long* count);
  PF_Err VertexInfo(PF_ProgPtr ref, PF_PathOutlinePtr path, A_long index, ::PF_PathVertex* vertex);
  PF_Err AddParam(PF_ProgPtr ref, PF_ParamIndex index, PF_ParamDef* def);
  PF_Err ReportProgress(PF_ProgPtr ref, A_long current, A_long total);

 private:
  RecordingHost* previous_;
  char effect_token_ = 0;
  char path_token_ = 0;
  std::multiset<std::pair<std::string, A_long>> held_;
  int checkouts_open_ = 0;
};

// The error code the recording host returns for injected failures that do not name one.
inline constexpr PF_Err kInjectedError = 7;

}  // namespace smeartrace::testing
