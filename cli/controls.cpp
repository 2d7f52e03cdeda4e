// Values are read into plain doubles, integers and strings by CLI11 and checked here, after
// parsing, against the limits the module declared, so the message can name the control.
#include "controls.h"

#include <cmath>
#include <cstdio>

#include "cli_error.h"
#include "control_units.h"

namespace smeartrace::cli {
namespace {

// Formats a number for help and error text: with a precision it prints that many decimals (0.5 at
// precision 2 gives "0.50"), otherwise %g gives the short form ("0.5", "100").
std::string Number(double value, int precision = -1) {
  char text[64];
  if (precision >= 0) {
    std::snprintf(text, sizeof text, "%.*f", precision, value);
  } else {
    std::snprintf(text, sizeof text, "%g", value);
  }
  return text;
}

// Works on its own copy of the text, lowercased, so "ON" and "Yes" are accepted; on an unknown
// word it returns false and leaves `on` as it was.
bool ParseOnOff(std::string text, bool& on) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (text == "on" || text == "true" || text == "yes" || text == "1") {
    on = true;
  } else if (text == "off" || text == "false" || text == "no" || text == "0") {
    on = false;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// One per control exposed as an option; CLI11 writes into whichever value field matches the
// control's type, and `index` points back into the declared array.
struct ControlOptions::Option {
  size_t index = 0;
  std::string flag;  // with the leading dashes
  double float_value = 0.0;
  int64_t int_value = 0;
  std::string switch_text;
  bool flag_value = false;
  CLI::Option* cli = nullptr;
};

// Lowercases letters and digits and turns each run of other characters into a single dash,
// dropping dashes at either end: "Start Fall Off" becomes "start-fall-off", and a name with no
// letters or digits gives an empty string.
std::string OptionName(const char* control_name) {
  std::string name;
  for (const char* p = control_name; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) {
      name += static_cast<char>(std::tolower(c));
    } else if (!name.empty() && name.back() != '-') {
      name += '-';
    }
  }
  while (!name.empty() && name.back() == '-') name.pop_back();
  return name;
}

const char* ParamTypeName(PF_ParamType type) {
  switch (type) {
    case PF_Param_LAYER: return "layer";
    case PF_Param_SLIDER: return "slider";
    case PF_Param_CHECKBOX: return "checkbox";
    case PF_Param_FLOAT_SLIDER: return "float slider";
    case PF_Param_PATH: return "path";
    default: return "other";
  }
}

// Empty for layers, paths and any other type, which have no numeric range.
std::string DescribeRange(const PF_ParamDef& def) {
  switch (def.param_type) {
    case PF_Param_FLOAT_SLIDER: return Number(def.u.fs_d.valid_min) + " to " + Number(def.u.fs_d.valid_max);
    case PF_Param_SLIDER: return std::to_string(def.u.sd.valid_min) + " to " + std::to_string(def.u.sd.valid_max);
    case PF_Param_CHECKBOX: return "on or off";
    default: return "";
  }
}

std::string DescribeDefault(const PF_ParamDef& def) {
  switch (def.param_type) {
    case PF_Param_FLOAT_SLIDER: return Number(def.u.fs_d.dflt, def.u.fs_d.precision);
    case PF_Param_SLIDER: return std::to_string(def.u.sd.dflt);
    case PF_Param_CHECKBOX: return def.u.bd.dflt ? "on" : "off";
    // A path default of 0 prints as "none"; any other default prints its id.
    case PF_Param_PATH: return def.u.path_d.dflt ? std::to_string(def.u.path_d.dflt) : "none";
    default: return "";
  }
}

// Entry 0 of the declared array is skipped, and so is any control whose name yields no option
// name.
ControlOptions::ControlOptions(const std::vector<PF_ParamDef>& declared, CLI::App& command) : declared_(declared) {
  for (size_t i = 1; i < declared_.size(); ++i) {
    const PF_ParamDef& def = declared_[i];
    const std::string name = OptionName(def.name);
    if (name.empty()) continue;
    // Each Option sits behind a unique_ptr so the fields CLI11 was bound to keep their addresses
    // as options_ grows.
    auto option = std::make_unique<Option>();
    option->index = i;
    option->flag = "--" + name;
    // A checkbox that defaults to off becomes a bare flag; one that defaults to on takes on|off
    // text, since a flag alone could not turn it off.
    const bool is_flag = def.param_type == PF_Param_CHECKBOX && !def.u.bd.dflt;
    std::string about = std::string(def.name) + (is_flag ? ": off unless given"
                                                         : ": " + DescribeRange(def) + ", default " + DescribeDefault(def));
    if (const std::string_view unit = ControlUnit(def.name); !unit.empty()) about += " (" + std::string(unit) + ")";
    switch (def.param_type) {
      case PF_Param_FLOAT_SLIDER:
        option->cli = command.add_option(option->flag, option->float_value, about)->type_name("NUMBER");
        break;
      case PF_Param_SLIDER:
        option->cli = command.add_option(option->flag, option->int_value, about)->type_name("INTEGER");
        break;
      case PF_Param_CHECKBOX:
        if (!is_flag) {
          option->cli = command.add_option(option->flag, option->switch_text, about)->type_name("on|off");
        } else {
          option->cli = command.add_flag(option->flag, option->flag_value, about);
        }
        break;
      default:
        // Skips the push, so the new Option is dropped before group() would be called on its null
        // cli pointer.
        continue;  // the layer and the path are the renderer's own arguments
    }
    option->cli->group("Controls");
    options_.push_back(std::move(option));
  }
}

ControlOptions::~ControlOptions() = default;

// Starts from the declared defaults, puts `path_id` into every path parameter, and overrides only
// the controls whose options were actually given.
std::vector<PF_ParamDef> ControlOptions::Values(PF_PathID path_id) const {
  std::vector<PF_ParamDef> values = declared_;
  for (PF_ParamDef& def : values) {
    if (def.param_type == PF_Param_PATH) def.u.path_d.path_id = path_id;
  }
  for (const auto& option : options_) {
    if (option->cli->count() == 0) continue;
    PF_ParamDef& def = values[option->index];
    auto out_of_range = [&](const std::string& given) {
      return UsageError(option->flag + " " + given + " is out of range: " + def.name + " takes " + DescribeRange(def));
    };
    switch (def.param_type) {
      case PF_Param_FLOAT_SLIDER: {
        const double v = option->float_value;
        // The negated test also rejects NaN, which fails both comparisons; the message quotes the
        // value as it was typed.
        if (!(v >= def.u.fs_d.valid_min && v <= def.u.fs_d.valid_max)) throw out_of_range(option->cli->as<std::string>());
        def.u.fs_d.value = v;
        break;
      }
      case PF_Param_SLIDER: {
        const int64_t v = option->int_value;
        // The range is checked on the 64-bit value before it is narrowed to A_long.
        if (v < def.u.sd.valid_min || v > def.u.sd.valid_max) throw out_of_range(std::to_string(v));
        def.u.sd.value = static_cast<A_long>(v);
        break;
      }
      case PF_Param_CHECKBOX: {
        // For a bare flag, being given means on; for an on|off option, the parsed text replaces
        // this starting value.
        bool on = option->flag_value;
        if (def.u.bd.dflt && !ParseOnOff(option->switch_text, on)) {
          throw UsageError(option->flag + " " + option->switch_text + ": " + def.name + " takes on or off");
        }
        def.u.bd.value = on ? 1 : 0;
        break;
      }
      default:
        break;
    }
  }
  return values;
}

}  // namespace smeartrace::cli
