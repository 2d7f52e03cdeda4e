// The readers that take a file name (the .svg reader, the image reader) see each fuzz input as a
// file: one per process, rewritten for every input, named with the extension that picks the
// reader.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace smeartrace::fuzz {

inline std::filesystem::path WriteScratchFile(const uint8_t* data, size_t size, const std::string& extension) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("smeartrace-fuzz-" + std::to_string(::getpid()) + extension);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  return file;
}

}  // namespace smeartrace::fuzz
