// The effect's parameter array at any frame of a sequence: what a host evaluates before each
// render command, from the controls' values and keys (see control_track.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "controls/control_track.h"
#include "host_api.h"

namespace smeartrace::cli {

class ControlTimeline {
 public:
  // `params`: the full parameter array with every unkeyed control's value filled in.
  explicit ControlTimeline(std::vector<PF_ParamDef> params) : params_(std::move(params)) {}

  // Animates the parameter at `index` (a float slider, integer slider or checkbox); `option`
  // names it in messages.
  void Animate(size_t index, ControlTrack track, std::string option);

  // The parameter array at `frame`.
  std::vector<PF_ParamDef> At(int frame) const;

  // The options whose values change from frame to frame, in the order they were added.
  std::vector<std::string> KeyedOptions() const;

 private:
  struct Animated {
    size_t index;
    ControlTrack track;
    std::string option;
  };
  std::vector<PF_ParamDef> params_;
  std::vector<Animated> animated_;
};

}  // namespace smeartrace::cli
