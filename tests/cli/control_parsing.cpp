/*
 * Builds the render command's control options from the built module's parameter table on a fresh
 * CLI11 app, parses a test's arguments, and passes the options to a callback; parse and callback
 * errors become a message and exit status.
 */
#include "control_parsing.h"

#include <CLI/CLI.hpp>

#include "cli_error.h"
#include "cli_test_support.h"

namespace smeartrace::cli::testing {

const EffectModule& BuiltModule() {
  // A function-local static, so the module loads on first use and every test then shares it.
  static const EffectModule module(ModulePath());
  return module;
}

ParseFailure ParseControlArgs(std::vector<std::string> args, const std::function<void(ControlOptions&)>& read) {
  CLI::App app;
  ControlOptions controls(BuiltModule().params(), app);
  // CLI11 takes argv[0] as the program name, so a leading word fills it.
  args.insert(args.begin(), "test");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  ParseFailure failure;
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
    read(controls);
  } catch (const CliError& e) {
    failure = ParseFailure{e.what(), e.exit_status()};
  } catch (const CLI::ParseError& e) {
    // CLI11's own parse errors all get the usage status.
    failure = ParseFailure{e.what(), kExitUsage};
  }
  return failure;
}

}  // namespace smeartrace::cli::testing
