// Edit distance with swaps of neighbours (optimal string alignment), on the names without
// their leading dashes; option names are short, so the full table is cheap.
#include "option_suggestion.h"

#include <algorithm>
#include <cctype>

namespace smeartrace::cli {
namespace {

// Optimal string alignment: d[i][j] is the cost of turning the first i letters of a into the first
// j of b. So "blur" and "bulr" are 1 apart, one swap.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  // Turning a prefix into nothing costs one deletion per letter, and building one from nothing one
  // insertion per letter.
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      // Deletion, insertion, or substitution (free when the letters match).
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      // Two neighbouring letters swapped count as one edit.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// "--blur-amount" gives "blur-amount".
std::string Bare(const std::string& option) { return option.substr(option.find_first_not_of('-')); }

}  // namespace

std::optional<std::string> FirstUnknownOption(const std::vector<std::string>& args, const std::vector<std::string>& known) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    // Skips short options, plain words and "--" itself. Every long-looking argument, option values
    // included, is checked up to its "=".
    if (arg.size() < 3 || arg.rfind("--", 0) != 0) continue;
    const std::string name = arg.substr(0, arg.find('='));
    if (std::find(known.begin(), known.end(), name) == known.end()) return name;
  }
  return std::nullopt;
}

std::optional<std::string> NearestOption(const std::string& given, const std::vector<std::string>& known) {
  const std::string bare = Bare(given);
  // A name of nothing but dashes has no letters to compare.
  if (bare.empty()) return std::nullopt;
  std::vector<std::string> prefixed;
  for (const std::string& option : known) {
    if (Bare(option).rfind(bare, 0) == 0) prefixed.push_back(option);
  }
  // A unique prefix match wins outright: "--blu" gives --blur-amount when no other option begins
  // with "blu".
  if (prefixed.size() == 1) return prefixed.front();

  // The allowed distance grows with the typed name: 2 up to eight letters, 3 for nine to eleven,
  // and so on.
  const size_t most = std::max<size_t>(2, bare.size() / 3);
  std::optional<std::string> best;
  // Starting one past the limit keeps farther options from ever becoming best.
  size_t best_distance = most + 1;
  bool tied = false;
  for (const std::string& option : known) {
    // A mistyped beginning of a long name ("--blurr" for --blur-amount) counts as near too.
    const std::string name = Bare(option);
    // "blurr" is far from "blur-amount" as a whole, but only 1 from its first five letters,
    // "blur-".
    const size_t distance = std::min(EditDistance(bare, name), EditDistance(bare, name.substr(0, bare.size())));
    if (distance < best_distance) {
      best = option, best_distance = distance, tied = false;
    } else if (distance == best_distance) {
      // Two options at the best distance cancel each other, as with "--bl" against two options
      // beginning with "bl", both 0 away by their beginnings. A nearer option found later clears
      // the tie.
      tied = true;
    }
  }
  if (!best || tied) return std::nullopt;
  return best;
}

// Each form is tried on every argument, and a later match overwrites an earlier one, so {"-d",
// "X", "--depth=Y"} gives "Y".
std::optional<std::string> OptionValue(const std::vector<std::string>& args, const std::vector<std::string>& names) {
  std::optional<std::string> value;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    for (const std::string& name : names) {
      const bool is_long = name.rfind("--", 0) == 0;
      if (arg == name && i + 1 < args.size()) {
        value = args[i + 1];
      } else if (is_long && arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
      } else if (!is_long && arg.size() > name.size() && arg.rfind(name, 0) == 0) {
        value = arg.substr(name.size());
      }
    }
  }
  return value;
}

std::optional<std::string> UnquotedPathData(const std::vector<std::string>& args, const std::vector<std::string>& known) {
  // Words of nothing but path data's letters, digits and signs: "M", "100", "-5.5", "L10,20".
  const auto is_path_word = [&](const std::string& word) {
    if (word.empty() || std::find(known.begin(), known.end(), word) != known.end()) return false;
    // A dash before a letter is a short option ("-q"); before a digit, a negative number.
    if (word[0] == '-' && (word.size() < 2 || !(std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.'))) {
      return false;
    }
    // Only path command letters, digits, signs, dots, commas and exponent letters may appear, and
    // at least one digit or command letter must. So a lone "," or "e" is not path data.
    return word.find_first_not_of("0123456789.,+-eEMmZzLlHhVvCcSsQqTtAa") == std::string::npos &&
           word.find_first_of("0123456789MmZzLlHhVvCcSsQqTtAa") != std::string::npos;
  };
  // --path needs at least two path words after it: a single word is what CLI11 takes as the whole
  // value.
  for (size_t i = 0; i + 2 < args.size(); ++i) {
    if (args[i] == "--") break;
    if (args[i] != "--path" || !is_path_word(args[i + 1]) || !is_path_word(args[i + 2])) continue;
    std::string data = args[i + 1];
    // Collects words until the first that is not path data, such as "-o" or a known long option.
    // "--path M 0 0 L 100 100 -o out.png" gives "M 0 0 L 100 100".
    for (size_t j = i + 2; j < args.size() && is_path_word(args[j]); ++j) data += " " + args[j];
    return data;
  }
  return std::nullopt;
}

std::vector<std::string> LongOptionNames(const CLI::App& command) {
  std::vector<std::string> names;
  // Walking up the parents adds the options a command falls through to, such as --module for
  // render.
  for (const CLI::App* app = &command; app; app = app->get_parent()) {
    for (const CLI::Option* option : app->get_options()) {
      for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    }
  }
  std::sort(names.begin(), names.end());  // --help is an option of every command
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace smeartrace::cli
