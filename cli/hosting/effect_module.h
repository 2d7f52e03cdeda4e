// The renderer's host side: loads the effect module the way a compositing host does
// (registration, global set-up, parameter set-up, sequence set-up), sends it each frame as frame
// set-up, render and frame set-down, answers about commands, and sets the module down when it
// goes; with the renderer's own world, path query, path data and ANSI suites.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "argb_image.h"
#include "host_api.h"
#include "host_records.h"
#include "module_library.h"
#include "smeartrace_engine.h"

namespace smeartrace::cli {

// What PluginDataEntryFunction told the host, in the order it passed the values.
using Registration = host_side::Registration;

// One render command: the controls' values as a full parameter array (index 0, the layer, is
// filled in by Render), the mask path behind the Mask parameter's path id, and the host state
// the module reads from PF_InData.
struct RenderRequest {
  const preview::ArgbImage* input = nullptr;
  preview::ArgbImage* output = nullptr;  // same depth, at most the input's size
  std::vector<PF_ParamDef> params;
  std::span<const PF_PathVertex> path;
  // For a path that changes over time: the path at a frame of this host's timeline, which the
  // module's check-out reaches through the time it asks for. When empty, `path` serves every time.
  std::function<std::span<const PF_PathVertex>(A_long frame)> path_at;
  PF_RationalScale downsample{1, 1};
  // The frame's time in units of time_scale per second; with time step 1, frame n is at time n.
  A_long current_time = 0;
  A_u_long time_scale = kDefaultTimeScale;
  std::function<void(int32_t current, int32_t total)> progress;  // may be empty
};

class EffectModule {
 public:
  // Loads the module and runs registration, global set-up, parameter set-up and sequence set-up.
  // Throws CliError when the file cannot be loaded or the module refuses a command.
  explicit EffectModule(const std::filesystem::path& file);
  ~EffectModule();
  EffectModule(const EffectModule&) = delete;
  EffectModule& operator=(const EffectModule&) = delete;

  const std::filesystem::path& file() const { return file_; }
  const Registration& registration() const { return registration_; }
  // PF_OutData after global set-up: my_version, out_flags, out_flags2.
  const PF_OutData& global_setup() const { return global_setup_; }
  // The parameter array as declared: index 0 is the input layer, which the host supplies;
  // every other entry holds the definition record the module added, its value at the default.
  const std::vector<PF_ParamDef>& params() const { return params_; }

  // The about command's return message (empty if the module wrote none).
  std::string About() const;

  // Sends one frame: frame set-up, render, frame set-down. Thread-safe: the module declares
  // threaded rendering. Throws CliError when the module returns an error, keeps a host suite or
  // breaks the path check-out protocol.
  void Render(const RenderRequest& request) const;

  // The application id this host reports, 'SmTr'.
  static constexpr A_long kApplId = 0x536D5472;
  // The id under which the render's mask path is offered to the module.
  static constexpr PF_PathID kPathId = 1;

 private:
  PF_InData BaseInData() const;
  // Sends one of the set-up commands with the records it needs and checks the module's answer.
  void SetUp(PF_Cmd cmd);
  // Sends one command with no parameters or worlds; throws CliError on an error or a kept suite.
  void Send(PF_Cmd cmd, PF_InData& in, PF_OutData& out, const char* what) const;

  std::filesystem::path file_;
  ModuleLibrary library_;
  EffectMainProc effect_main_ = nullptr;
  Registration registration_;
  PF_OutData global_setup_{};
  std::vector<PF_ParamDef> params_;
};

// The module file to load: `explicit_path` if given, else $SMEARTRACE_MODULE, else the first of
// the places a build or an install puts it that exists. A given name is a path as written,
// relative to the current folder (a bare "smeartrace.so" is "./smeartrace.so"), never a name for
// the dynamic loader's search.
std::filesystem::path FindModule(const std::string& explicit_path);

}  // namespace smeartrace::cli
