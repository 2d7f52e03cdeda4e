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


// One heading of the user guide's CONTROLS section: "Start Blur, End Blur  (0 to 100 percent,
// default 100 and 100)" names the controls, then their range (with any unit words after it) and
// their defaults in order; a checkbox's reads "(default on)", the path's "(default: none)".
struct GuideHeading {
  std::vector<std::string> names;
  std::string range;                  // "0 to 100", empty for the path and the checkboxes
  std::vector<std::string> defaults;  // one per name
};

std::vector<GuideHeading> UserGuideHeadings() {
  std::ifstream file(SMEARTRACE_USER_GUIDE);
  EXPECT_TRUE(file.good()) << SMEARTRACE_USER_GUIDE;
  std::vector<GuideHeading> headings;
  bool in_section = false;
  for (std::string line; std::getline(file, line);) {
    if (line == "CONTROLS") {
      in_section = true;
      continue;
    }
    // Skip the underline, the blank lines and the indented descriptions.
    if (!in_section || line.empty() || line[0] == ' ' || line.find_first_not_of('-') == std::string::npos) continue;
    const size_t open = line.find("  (");
    if (open == std::string::npos) break;  // the next section's title
    EXPECT_EQ(line.back(), ')') << line;
    GuideHeading heading;
    heading.names = Split(line.substr(0, open), ", ");
    const std::string spec = line.substr(open + 3, line.size() - open - 4);
    const size_t dflt = spec.find("default");
    EXPECT_NE(dflt, std::string::npos) << line;
    if (dflt == std::string::npos) continue;
    std::string values = spec.substr(dflt + std::string("default").size());
    values = values.substr(values.find(' ') + 1);  // after "default " or "default: "
    heading.defaults = Split(values, " and ");
    if (dflt > 0) {
      // "0 to 100 percent of the path, " -> "0 to 100": the two numbers and the word between.
      std::vector<std::string> words = Split(spec.substr(0, dflt), " ");
      EXPECT_GE(words.size(), 3u) << line;
      if (words.size() < 3) continue;
      if (words[2].back() == ',') words[2].pop_back();
      heading.range = words[0] + " " + words[1] + " " + words[2];
    }
    headings.push_back(heading);
  }
  return headings;
}

// The user guide ships in the release zip and restates every control's range and default: it must
// name the declared controls in the module's order, with the table's ranges and defaults.
TEST(ControlTable, TheUserGuideSaysWhatTheModuleDeclares) {
  std::vector<std::string> guide_order;
  std::map<std::string, std::pair<std::string, std::string>> guide;  // name -> range, default
  for (const GuideHeading& heading : UserGuideHeadings()) {
    ASSERT_EQ(heading.defaults.size(), heading.names.size()) << "a default per control: " << heading.names.front();
    for (size_t i = 0; i < heading.names.size(); ++i) {
      guide_order.push_back(heading.names[i]);
      guide[heading.names[i]] = {heading.range, heading.defaults[i]};
    }
  }
  std::vector<std::string> table_order;
  for (const ControlInfo& info : ControlTable()) table_order.push_back(info.name);
  ASSERT_EQ(guide_order, table_order) << "the guide's CONTROLS headings, in order";
  for (const ControlInfo& info : ControlTable()) {
    SCOPED_TRACE(info.name);
    const auto& [range, dflt] = guide[info.name];
    if (info.type == ControlType::kPath) {
      EXPECT_EQ(range, "");
      EXPECT_EQ(dflt, "none");
    } else if (info.type == ControlType::kCheckbox) {
      EXPECT_EQ(range, "");
      EXPECT_EQ(dflt, info.dflt != 0 ? "on" : "off");
    } else {
      EXPECT_EQ(range, Number(info.valid_min) + " to " + Number(info.valid_max));
      EXPECT_EQ(dflt, Number(info.dflt));
    }
  }
}

}  // namespace
}  // namespace smeartrace::testing
