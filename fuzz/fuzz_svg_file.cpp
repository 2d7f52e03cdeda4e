// The .svg reader: XML, element search by id, nested transforms and the path data inside. Any
// document gives vertices or the renderer's one-line error. The first input byte, when it is a
// letter, is the --path-id to look for; the rest is the document.
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "cli_error.h"
#include "paths/svg_file.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace smeartrace;
  std::optional<std::string> id;
  if (size > 0 && std::isalpha(data[0])) {
    id = std::string(1, static_cast<char>(data[0]));
    ++data;
    --size;
  }
  try {
    cli::ReadSvgFilePath(fuzz::WriteScratchFile(data, size, ".svg"), id);
  } catch (const cli::CliError&) {
  }
  return 0;
}
