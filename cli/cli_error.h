// The one exception type the renderer reports to its user: a single line of text and the exit
// status it stands for. Everything that goes wrong with the user's input ends up as one of these.
#pragma once

#include <stdexcept>
#include <string>

namespace smeartrace::cli {

enum ExitStatus : int {
  kExitOk = 0,
  kExitFailure = 1,  // input, output or render failure
  kExitUsage = 2,    // bad command line: unknown option, bad or out-of-range value
  kExitFramesFailed = 3,  // --on-error skip: some frames failed, every other frame was written
};

class CliError : public std::runtime_error {
 public:
  explicit CliError(const std::string& message, int exit_status = kExitFailure)
      : std::runtime_error(message), exit_status_(exit_status) {}
  int exit_status() const { return exit_status_; }

 private:
  int exit_status_;
};

// A command-line mistake (exit status 2).
inline CliError UsageError(const std::string& message) { return CliError(message, kExitUsage); }

}  // namespace smeartrace::cli
