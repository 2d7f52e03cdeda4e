// "did you mean --blur-amount?": the known option nearest to a mistyped one, so an unknown
// option is answered with the name the user most likely wanted; and the other slips a refused
// command line most often holds (path data not quoted, a value in another spelling).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace smeartrace::cli {

// The first argument before "--" that looks like a long option ("--name" or "--name=value")
// and is none of `known`; returned without its value.
std::optional<std::string> FirstUnknownOption(const std::vector<std::string>& args, const std::vector<std::string>& known);

// The known option `given` most likely stands for: the only one it begins, else the one fewest
// edits away (a letter added, dropped, changed, or two swapped), from the whole name or from
// its beginning, when that is at most a third of `given` (and at least 2). Nothing when none is
// near enough or two are equally near.
std::optional<std::string> NearestOption(const std::string& given, const std::vector<std::string>& known);

// The value given to the option called any of `names` ("-d", "--depth"), as CLI11 reads it:
// "-d X", "-dX", "--depth X" or "--depth=X"; the last one given before "--".
std::optional<std::string> OptionValue(const std::vector<std::string>& args, const std::vector<std::string>& names);

// The path data as typed when it was given to --path unquoted, split into several arguments
// ("--path M 0 0 L 100 100" gives "M 0 0 L 100 100"); nothing when --path took it whole.
// `known` are the long option names, which end the path data.
std::optional<std::string> UnquotedPathData(const std::vector<std::string>& args, const std::vector<std::string>& known);

// The long option names ("--blur-amount") of `command` and of the commands above it.
std::vector<std::string> LongOptionNames(const CLI::App& command);

}  // namespace smeartrace::cli
