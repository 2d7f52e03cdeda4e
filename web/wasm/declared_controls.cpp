// Runs the module's ParamsSetup against a recording add-parameter callback, the way a host
// learns the controls, so the page never carries a copy of names, ranges or defaults.
#include "declared_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <stdexcept>

#include "control_table.h"
#include "host_records.h"
#include "params_setup.h"

namespace smeartrace::web {
namespace {

PF_Err RecordParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def) {
  auto& params = *reinterpret_cast<std::vector<PF_ParamDef>*>(effect_ref);
  if (index == smeartrace::kAppendParam) index = static_cast<PF_ParamIndex>(params.size());
  if (index < 0) return PF_Err_BAD_CALLBACK_PARAM;
  if (static_cast<size_t>(index) >= params.size()) params.resize(static_cast<size_t>(index) + 1, PF_ParamDef{});
  // A host starts each control at its default.
  params[static_cast<size_t>(index)] = host_side::InstalledParam(*def);
  return PF_Err_NONE;
}

std::vector<PF_ParamDef> RunParamsSetup() {
  // Index 0: the layer, supplied by the host; its world arrives with each render.
  std::vector<PF_ParamDef> params(1, host_side::InputLayerParam(PF_EffectWorld{}));
  PF_InData in_data = host_side::MakeInData(reinterpret_cast<PF_ProgPtr>(&params), 0, nullptr);
  in_data.inter.add_param = &RecordParam;
  PF_OutData out_data{};
  if (ParamsSetup(in_data, out_data) != PF_Err_NONE || out_data.num_params != static_cast<A_long>(params.size())) {
    throw std::runtime_error("the module's parameter set-up failed");
  }
  return params;
}

// Shortest text that reads back as the same float.
std::string Number(double value) {
  char text[32];
  for (int digits = 6; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (static_cast<float>(std::strtod(text, nullptr)) == static_cast<float>(value)) break;
  }
  return text;
}

std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* c = text; *c; ++c) {
    if (*c == '"' || *c == '\\') out += '\\';
    out += *c;
  }
  return out + "\"";
}

}  // namespace

const std::vector<PF_ParamDef>& DeclaredParams() {
  static const std::vector<PF_ParamDef> params = RunParamsSetup();
  return params;
}

std::string ControlsJson() {
  std::string json = "[";
  const std::vector<PF_ParamDef>& params = DeclaredParams();
  for (size_t i = 0; i < params.size(); ++i) {
    const PF_ParamDef& def = params[i];
    std::string fields;
    switch (def.param_type) {
      case PF_Param_FLOAT_SLIDER:
        fields = "\"type\":\"float\",\"min\":" + Number(def.u.fs_d.valid_min) + ",\"max\":" + Number(def.u.fs_d.valid_max) +
                 ",\"default\":" + Number(def.u.fs_d.dephault) + ",\"precision\":" + std::to_string(def.u.fs_d.precision);
        break;
      case PF_Param_SLIDER:
        fields = "\"type\":\"integer\",\"min\":" + std::to_string(def.u.sd.valid_min) +
                 ",\"max\":" + std::to_string(def.u.sd.valid_max) + ",\"default\":" + std::to_string(def.u.sd.dephault) +
                 ",\"precision\":0";
        break;
      case PF_Param_CHECKBOX:
        fields = "\"type\":\"checkbox\",\"default\":" + std::string(def.u.bd.dephault ? "true" : "false");
        break;
      default:
        continue;  // the layer and the mask are the page's image and path
    }
    if (json.size() > 1) json += ",";
    const ControlInfo* info = FindControl(static_cast<A_long>(i));
    json += "{\"index\":" + std::to_string(i) + ",\"name\":" + Quoted(def.name) + ",\"option\":" +
            Quoted(OptionName(def.name).c_str()) + ",\"unit\":" + Quoted(info ? info->unit : "") + "," + fields + "}";
  }
  return json + "]";
}

std::vector<PF_ParamDef> ParamsWithValues(const double* values, int count, PF_PathID path_id) {
  std::vector<PF_ParamDef> params = DeclaredParams();
  for (size_t i = 0; i < params.size(); ++i) {
    PF_ParamDef& def = params[i];
    if (def.param_type == PF_Param_PATH) def.u.path_d.path_id = path_id;
    if (static_cast<int>(i) >= count || !std::isfinite(values[i])) continue;  // the default stays
    // A host's slider never leaves its valid range; neither does the page's.
    const double v = values[i];
    if (def.param_type == PF_Param_FLOAT_SLIDER) def.u.fs_d.value = std::clamp<double>(v, def.u.fs_d.valid_min, def.u.fs_d.valid_max);
    if (def.param_type == PF_Param_SLIDER)
      def.u.sd.value = static_cast<A_long>(std::lround(std::clamp<double>(v, def.u.sd.valid_min, def.u.sd.valid_max)));
    if (def.param_type == PF_Param_CHECKBOX) def.u.bd.value = v != 0.0 ? 1 : 0;
  }
  return params;
}

}  // namespace smeartrace::web
