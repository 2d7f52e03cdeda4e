// The render options about pixels on their way to the module and back: colour under alpha 0,
// linear light, and the output's channel type.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace smeartrace::cli {

struct PixelOptions {
  bool keep_hidden_colour = false;
  bool linear = false;
  std::optional<std::string> depth;  // -d: uint8, uint16, half or float
};

// Adds --keep-hidden-colour, --linear and -d to the render command.
void AddPixelOptions(CLI::App& render, PixelOptions& options);

}  // namespace smeartrace::cli
