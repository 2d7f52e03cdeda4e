// A look at an OpenEXR file's header before OpenEXR reads it. The library allocates each header
// attribute at the size the attribute declares before it finds out whether the file holds that
// much, so a few damaged bytes could make the renderer allocate gigabytes; such files are
// refused here with one line instead.
#pragma once

#include <filesystem>

namespace smeartrace::cli {

// Does nothing for a file that does not start like an OpenEXR file. Throws CliError when an
// attribute of any of its headers declares a size below zero or beyond the end of the file.
void CheckExrHeaderSizes(const std::filesystem::path& file);

}  // namespace smeartrace::cli
