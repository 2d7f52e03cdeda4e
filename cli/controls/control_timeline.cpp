// Each frame's values are written into a copy of the still parameter array in the field the
// module reads back for that parameter type, so a keyed control reaches the module exactly as an
// unkeyed one with the same value does.
#include "control_timeline.h"


namespace smeartrace::cli {

void ControlTimeline::Animate(size_t index, ControlTrack track, std::string option) {
  animated_.push_back(Animated{index, std::move(track), std::move(option)});
}

std::vector<PF_ParamDef> ControlTimeline::At(int frame) const {
  std::vector<PF_ParamDef> params = params_;
  for (const Animated& a : animated_) {
    PF_ParamDef& def = params[a.index];
    const double value = a.track.At(frame);
    switch (def.param_type) {
      case PF_Param_FLOAT_SLIDER: def.u.fs_d.value = value; break;
      case PF_Param_SLIDER: def.u.sd.value = static_cast<A_long>(value); break;
      case PF_Param_CHECKBOX: def.u.bd.value = value != 0.0 ? 1 : 0; break;
      default: break;
    }
  }
  return params;
}

std::vector<std::string> ControlTimeline::KeyedOptions() const {
  std::vector<std::string> options;
  for (const Animated& a : animated_) {
    if (a.track.keyed()) options.push_back(a.option);
  }
  return options;
}

}  // namespace smeartrace::cli
