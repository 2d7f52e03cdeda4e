// The page's controls and values from the module's control table, so the page never carries a
// copy of names, ranges or defaults.
#include "declared_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "control_table.h"

namespace smeartrace::web {
namespace {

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

// A whole-number field as the host's integer slider holds it.
std::string Whole(float value) { return std::to_string(static_cast<int32_t>(value)); }

}  // namespace

std::string ControlsJson() {
  std::string json = "[";
  for (const ControlInfo& control : ControlTable()) {
    std::string fields;
    switch (control.type) {
      case ControlType::kFloatSlider:
        fields = "\"type\":\"float\",\"min\":" + Number(control.valid_min) + ",\"max\":" + Number(control.valid_max) +
                 ",\"default\":" + Number(control.dflt) + ",\"precision\":" + std::to_string(control.precision);
        break;
      case ControlType::kIntegerSlider:
        fields = "\"type\":\"integer\",\"min\":" + Whole(control.valid_min) + ",\"max\":" + Whole(control.valid_max) +
                 ",\"default\":" + Whole(control.dflt) + ",\"precision\":0";
        break;
      case ControlType::kCheckbox:
        fields = "\"type\":\"checkbox\",\"default\":" + std::string(control.dflt != 0.0f ? "true" : "false");
        break;
      case ControlType::kPath:
        continue;  // the page's path
    }
    if (json.size() > 1) json += ",";
    json += "{\"index\":" + std::to_string(control.index) + ",\"name\":" + Quoted(control.name) + ",\"option\":" +
            Quoted(OptionName(control.name).c_str()) + ",\"unit\":" + Quoted(control.unit) + "," + fields + "}";
  }
  return json + "]";
}

ControlValues ValuesFromPage(const double* values, int count) {
  ControlValues result{};
  for (const ControlInfo& control : ControlTable()) {
    if (control.type == ControlType::kPath) continue;
    const auto i = static_cast<size_t>(control.index);
    // A host starts each control at its default (an integer slider's as a whole number).
    double value = control.type == ControlType::kIntegerSlider ? static_cast<int32_t>(control.dflt) : control.dflt;
    if (values && control.index < count && std::isfinite(values[i])) {
      // A host's slider never leaves its valid range; neither does the page's.
      const double v = values[i];
      switch (control.type) {
        case ControlType::kFloatSlider: value = std::clamp<double>(v, control.valid_min, control.valid_max); break;
        case ControlType::kIntegerSlider:
          value = static_cast<int32_t>(std::lround(std::clamp<double>(v, control.valid_min, control.valid_max)));
          break;
        case ControlType::kCheckbox: value = v != 0.0 ? 1.0 : 0.0; break;
        case ControlType::kPath: break;
      }
    }
    result[i] = value;
  }
  return result;
}

}  // namespace smeartrace::web
