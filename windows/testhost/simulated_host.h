// A small in-process host for driving an effect module through its entry points: the input and
// output records, the add-parameter and progress callbacks, and the world, path and ANSI suites,
// with a record of every call the module makes, so that two builds of the module can be compared
// call for call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host_api.h"

namespace smeartrace::testhost {

// A mask path as the host would hold it: its vertices and the segment count it reports.
struct HostPath {
  std::vector<PF_PathVertex> vertices;
  int32_t segments = 0;
};

class SimulatedHost {
 public:
  // Only one host serves a thread at a time: the suite functions carry no context of their own.
  // The newest one serves until it ends; then the one before it serves again.
  SimulatedHost();
  ~SimulatedHost();
  SimulatedHost(const SimulatedHost&) = delete;
  SimulatedHost& operator=(const SimulatedHost&) = delete;

  PF_InData in_data{};
  PF_OutData out_data{};

  // What the world suite reports as the output's pixel format.
  PF_PixelFormat pixel_format = PF_PixelFormat_ARGB32;
  // The mask the path query suite checks out, by id (only one path is offered).
  PF_PathID path_id = 1;
  HostPath path;

  // The calls the module made, one line each, in order.
  std::vector<std::string> calls;
  // Parameters declared through add_param, as the module built them.
  std::vector<PF_ParamDef> declared;
  std::vector<int32_t> declared_indices;
  // Progress values reported, as "current/total".
  std::vector<std::string> progress;

  // Suites acquired and not yet released; a module must leave this at 0 after each command.
  int32_t suites_held = 0;

 private:
  SimulatedHost* previous_;
  SPBasicSuite basic_suite_{};
};

}  // namespace smeartrace::testhost
