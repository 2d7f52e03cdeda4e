// Values are read into plain doubles, integers and strings by CLI11 and checked here, after
// parsing, against the limits the module declared, so the message can name the control.
#include "controls.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "cli_error.h"
#include "param_settings.h"
#include "control_table.h"
#include "host_records.h"

namespace smeartrace::cli {
namespace {

// Builds the text with snprintf into a 64-byte buffer. A precision of 0 or more gives fixed
// notation with that many decimals: 2.5 at precision 2 gives "2.50". Otherwise %g is used, which
// drops trailing zeros and switches to exponent form for large magnitudes: 1e6 gives "1e+06".
std::string Number(double value, int precision = -1) {
  char text[64];
  if (precision >= 0) {
    std::snprintf(text, sizeof text, "%.*f", precision, value);
  } else {
    std::snprintf(text, sizeof text, "%g", value);
  }
  return text;
}

// The text is taken by value and lowercased in place, so "ON", "Yes" and "False" all match. For
// any other word, including an empty one, `on` is left untouched and the result is false.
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

// The whole text as one number (a leading + allowed); "nan" and "inf" parse, and fail the range check.
bool ParseNumber(std::string text, double& value) {
  // std::from_chars does not accept a leading '+', so one is removed first. A lone "+" becomes
  // empty and is refused by the empty check below.
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Requiring `end` to reach the last character refuses trailing text, so "12abc" and "3 " are not
  // read as 12 and 3.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool ParseWhole(std::string text, int64_t& value) {
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars reports out of range only after it has consumed digits, so the text is not empty
  // here. The value is set to an extreme so that "99999999999999999999" reaches the caller's range
  // check and gets the "out of range" message instead of "takes a whole number".
  if (error == std::errc::result_out_of_range) {
    value = text.front() == '-' ? INT64_MIN : INT64_MAX;  // out of every control's range
    return end == text.data() + text.size();
  }
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// CLI11 writes the option's argument straight into `text`. Options are held through unique_ptr so
// that the address of `text` stays fixed while options_ grows. `index` is the control's position
// in the declared array.
struct ControlOptions::Option {
  size_t index = 0;
  std::string flag;  // with the leading dashes
  std::string text;  // a value, or keys VALUE@FRAME; "true" for a plain flag
  CLI::Option* cli = nullptr;
};

BlurSettings EngineSettings(const std::vector<PF_ParamDef>& params, PF_RationalScale downsample) {
  host_side::ParamList list(params);
  // The count is checked before MakeBlurSettings reads the records through the raw pointer, so a
  // short array gives an error instead of a read past its end.
  if (list.size() < static_cast<size_t>(kParamCount)) throw CliError("the parameter array lacks controls");
  return MakeBlurSettings(downsample, list.data());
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

// These are the same limits Timeline checks values against, so the help text and the range error
// give the same bounds. For types with no range the result is empty.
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
    // The float default is printed with the control's own display precision: a default of 0.5 at
    // precision 1 shows as "0.5", not "0.500000".
    case PF_Param_FLOAT_SLIDER: return Number(def.u.fs_d.dephault, def.u.fs_d.precision);
    case PF_Param_SLIDER: return std::to_string(def.u.sd.dephault);
    case PF_Param_CHECKBOX: return def.u.bd.dephault ? "on" : "off";
    case PF_Param_PATH: return def.u.path_d.dephault ? std::to_string(def.u.path_d.dephault) : "none";
    default: return "";
  }
}

// Index 0 is skipped. A control whose name OptionName turns into an empty string gets no option.
// Layer and path parameters reach `continue` before the push, so their Option is discarded.
ControlOptions::ControlOptions(const std::vector<PF_ParamDef>& declared, CLI::App& command) : declared_(declared) {
  for (size_t i = 1; i < declared_.size(); ++i) {
    const PF_ParamDef& def = declared_[i];
    const std::string name = OptionName(def.name);
    if (name.empty()) continue;
    auto option = std::make_unique<Option>();
    option->index = i;
    option->flag = "--" + name;
    // A checkbox that is off by default becomes a plain flag, since giving it can only turn it on.
    // One that is on by default needs an explicit value so that it can be turned off.
    const bool is_flag = def.param_type == PF_Param_CHECKBOX && !def.u.bd.dephault;
    std::string about = std::string(def.name) + (is_flag ? ": off unless given"
                                                         : ": " + DescribeRange(def) + ", default " + DescribeDefault(def));
    // The module's controls are the table's (EffectModule checks), so its unit is this one's.
    if (const ControlInfo* info = FindControl(static_cast<A_long>(i)); info && *info->unit) {
      about += " (" + std::string(info->unit) + ")";
    }
    switch (def.param_type) {
      case PF_Param_FLOAT_SLIDER:
        // The type name only sets the placeholder in the help. The value is bound as a string and
        // parsed in Timeline, so the error can name the control.
        option->cli = command.add_option(option->flag, option->text, about)->type_name("NUMBER");
        break;
      case PF_Param_SLIDER:
        option->cli = command.add_option(option->flag, option->text, about)->type_name("INTEGER");
        break;
      case PF_Param_CHECKBOX:
        if (!is_flag) {
          option->cli = command.add_option(option->flag, option->text, about)->type_name("on|off");
        } else {
          // A plain --NAME gives "true"; --NAME=off@1,on@12 keys it.
          option->cli = command.add_flag(option->flag, option->text, about);
        }
        break;
      default:
        continue;  // the layer and the path are the renderer's own arguments
    }
    option->cli->group("Controls");
    options_.push_back(std::move(option));
  }
}

ControlOptions::~ControlOptions() = default;

std::vector<std::string> ControlOptions::JoinSwitchValues(const std::vector<std::string>& args) const {
  // A word a switch reads as its value or keys ("on", "off@1,on@4") and that could not be
  // meant otherwise: not an option, and, without a key, not the name of an existing file.
  const auto is_switch_text = [](const std::string& word) {
    if (word.empty() || word[0] == '-') return false;
    try {
      for (const KeyText& piece : SplitKeys(word)) {
        bool on = false;
        if (!ParseOnOff(piece.value, on)) return false;
      }
    } catch (const std::invalid_argument&) {
      return false;
    }
    std::error_code error;
    // A word containing '@' is always taken as keys. A plain "on" or "off" is joined only when no
    // file of that name exists. `error` keeps exists() from throwing.
    return word.find('@') != std::string::npos || !std::filesystem::exists(word, error);
  };
  std::vector<std::string> joined;
  for (size_t i = 0; i < args.size(); ++i) {
    joined.push_back(args[i]);
    // Everything after "--" is copied unchanged, so a file named "on" after it is never joined to
    // a flag.
    if (args[i] == "--") {
      joined.insert(joined.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    const bool is_plain_flag = std::any_of(options_.begin(), options_.end(), [&](const auto& option) {
      return option->flag == args[i] && declared_[option->index].param_type == PF_Param_CHECKBOX &&
             !declared_[option->index].u.bd.dephault;
    });
    // `i` is advanced so the joined word is not visited again. For example, {"--reverse",
    // "off@1,on@4", "in.png"} becomes {"--reverse=off@1,on@4", "in.png"}.
    if (is_plain_flag && i + 1 < args.size() && is_switch_text(args[i + 1])) joined.back() += "=" + args[++i];
  }
  return joined;
}

std::vector<PF_ParamDef> ControlOptions::Values(PF_PathID path_id) const {
  // The timeline is built in full first, so malformed or out-of-range text is reported before the
  // keyed check. Frame 0 is then read, which suffices once no control has keys.
  const ControlTimeline timeline = Timeline(path_id);
  if (const std::vector<std::string> keyed = timeline.KeyedOptions(); !keyed.empty()) {
    throw UsageError(keyed.front() + " has keys VALUE@FRAME: they need a frame sequence (--frames)");
  }
  return timeline.At(0);
}

ControlTimeline ControlOptions::Timeline(PF_PathID path_id) const {
  // Values are taken from a copy of declared_, so the declared table keeps its defaults across
  // calls. Only the copy gets the path id.
  std::vector<PF_ParamDef> values = declared_;
  for (PF_ParamDef& def : values) {
    if (def.param_type == PF_Param_PATH) def.u.path_d.path_id = path_id;
  }
  ControlTimeline timeline(values);
  for (const auto& option : options_) {
    // A count of zero means the option was not given, so that control keeps the value already in
    // `values`.
    if (option->cli->count() == 0) continue;
    const PF_ParamDef& def = values[option->index];
    std::vector<KeyText> pieces;
    try {
      pieces = SplitKeys(option->text);
    } catch (const std::invalid_argument& e) {
      throw UsageError(option->flag + " " + option->text + ": " + e.what() +
                       " (give a value, or keys VALUE@FRAME such as 0@1,100@24)");
    }
    std::vector<ControlTrack::Key> keys;
    for (const KeyText& piece : pieces) {
      // The piece is rebuilt as the user wrote it, for example "0@1", so the error message can
      // quote it.
      const std::string given = piece.frame ? piece.value + "@" + std::to_string(*piece.frame) : piece.value;
      auto out_of_range = [&] {
        return UsageError(option->flag + " " + given + " is out of range: " + def.name + " takes " + DescribeRange(def));
      };
      double value = 0.0;
      switch (def.param_type) {
        case PF_Param_FLOAT_SLIDER: {
          if (!ParseNumber(piece.value, value)) {
            throw UsageError(option->flag + " " + given + ": " + def.name + " takes a number");
          }
          // The check is written negated so that NaN, for which every comparison is false, is also
          // refused. This covers the "nan" that ParseNumber accepts.
          if (!(value >= def.u.fs_d.valid_min && value <= def.u.fs_d.valid_max)) throw out_of_range();
          break;
        }
        case PF_Param_SLIDER: {
          int64_t whole = 0;
          if (!ParseWhole(piece.value, whole)) {
            throw UsageError(option->flag + " " + given + ": " + def.name + " takes a whole number");
          }
          // The comparison is made in 64 bits before narrowing, so the extremes set by ParseWhole
          // fail here and are never converted.
          if (whole < def.u.sd.valid_min || whole > def.u.sd.valid_max) throw out_of_range();
          value = static_cast<double>(whole);
          break;
        }
        case PF_Param_CHECKBOX: {
          bool on = false;
          if (!ParseOnOff(piece.value, on)) throw UsageError(option->flag + " " + given + ": " + def.name + " takes on or off");
          value = on ? 1.0 : 0.0;
          break;
        }
        default:
          break;
      }
      // A plain value is stored as a key at frame 0. Because ControlTrack holds the nearest key
      // outside its keys, a single key gives that value at every frame.
      keys.push_back({piece.frame.value_or(0), value});
    }
    // Float sliders move linearly between keys, integer sliders move linearly and are rounded, and
    // checkboxes hold the earlier key's value.
    const Between between = def.param_type == PF_Param_FLOAT_SLIDER ? Between::kLinear
                            : def.param_type == PF_Param_SLIDER     ? Between::kRounded
                                                                    : Between::kStep;
    timeline.Animate(option->index, ControlTrack(std::move(keys), between), option->flag);
  }
  return timeline;
}

}  // namespace smeartrace::cli
