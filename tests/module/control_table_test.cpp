// The control table against what people read: the README's table of controls names every
// declared control once, with the option, range, unit and default the module's table gives it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "control_table.h"

namespace smeartrace::testing {
namespace {

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size()) {
    parts.push_back(text.substr(start, at - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// One control as a README row describes it.
struct ReadmeControl {
  std::string option, range, unit, dflt;
};

// The rows of the table under "**Controls**", one entry per control named in them; a row that
// names several controls gives them its range and unit, and its options and defaults in order.
std::map<std::string, ReadmeControl> ReadmeControls() {
  std::ifstream file(SMEARTRACE_README);
  std::stringstream text;
  text << file.rdbuf();
  std::istringstream lines(text.str());
  std::map<std::string, ReadmeControl> controls;
  bool in_section = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("**Controls**", 0) == 0) in_section = true;
    if (!in_section || line.rfind("| `--", 0) != 0) {
      if (in_section && !controls.empty() && line.empty()) break;
      continue;
    }
    // Cells are separated by bars; an escaped bar (on\|off) stays inside its cell.
    std::vector<std::string> cells(1);
    for (size_t i = 1; i + 1 < line.size(); ++i) {
      if (line[i] == '|' && line[i - 1] != '\\') {
        cells.back() = Trimmed(cells.back());
        cells.emplace_back();
      } else {
        cells.back() += line[i];
      }
    }
    cells.back() = Trimmed(cells.back());
    EXPECT_EQ(cells.size(), 5u) << line;
    if (cells.size() != 5) continue;
    const std::vector<std::string> options = Split(cells[0], ", ");
    const std::vector<std::string> names = Split(cells[1], ", ");
    std::vector<std::string> defaults = Split(cells[4], ", ");
    if (defaults.size() == 1) defaults.resize(names.size(), defaults.front());
    EXPECT_EQ(options.size(), names.size()) << line;
    EXPECT_EQ(defaults.size(), names.size()) << line;
    for (size_t i = 0; i < names.size() && i < options.size() && i < defaults.size(); ++i) {
      // Inside the backticks, up to the value it takes: `--dynamic-sampling on\|off`.
      const std::string quoted = options[i].substr(1, options[i].find('`', 1) - 1);
      const std::string option = quoted.substr(0, quoted.find(' '));
      EXPECT_TRUE(controls.emplace(names[i], ReadmeControl{option, cells[2], cells[3], defaults[i]}).second)
          << names[i] << " has two rows";
    }
  }
  return controls;
}

TEST(ControlTable, TheReadmeTableSaysWhatTheModuleDeclares) {
  const std::map<std::string, ReadmeControl> readme = ReadmeControls();
  size_t described = 0;
  for (const ControlInfo& info : ControlTable()) {
    if (info.type == ControlType::kPath) continue;  // the renderer's --path, described on its own
    SCOPED_TRACE(info.name);
    const auto row = readme.find(info.name);
    ASSERT_NE(row, readme.end()) << "no row in the README's table of controls";
    ++described;
    const ReadmeControl& r = row->second;
    EXPECT_EQ(r.option, "--" + OptionName(info.name));
    EXPECT_EQ(r.unit, info.unit);
    if (info.type == ControlType::kCheckbox) {
      // On by default: --name on|off; off by default: a plain flag.
      EXPECT_EQ(r.range, info.dflt != 0 ? "on, off" : "flags");
      EXPECT_EQ(r.dflt, info.dflt != 0 ? "on" : "off");
    } else {
      EXPECT_EQ(r.range, Number(info.valid_min) + " to " + Number(info.valid_max));
      EXPECT_EQ(r.dflt, Number(info.dflt));
    }
  }
  EXPECT_EQ(described, readme.size()) << "the README names a control the module does not declare";
}

}  // namespace
}  // namespace smeartrace::testing
