// The render options about pixels on their way to the module and back: colour under alpha 0,
// linear light, the part rendered, and the output's channel type and compression.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace smeartrace::cli {

struct PixelOptions {
  bool keep_hidden_colour = false;
  bool linear = false;
  std::optional<std::string> depth;        // -d: uint8, uint16, half or float
  std::optional<std::string> part;         // --part: the EXR part or TIFF page to render
  std::optional<std::string> compression;  // --compression: EXR or TIFF method
};

// Adds --keep-hidden-colour, --linear, -d, --part and --compression to the render command.
void AddPixelOptions(CLI::App& render, PixelOptions& options);

}  // namespace smeartrace::cli
