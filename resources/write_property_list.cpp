// smeartrace_property_list: writes the property list as raw bytes or as a Windows resource
// script, so builds that need a file (windres, packaging) take it from the one generator.
#include <cstdio>
#include <cstring>
#include <string>

#include "property_list.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "binary") != 0 && std::strcmp(argv[1], "rc") != 0)) {
    std::fprintf(stderr, "usage: %s binary|rc OUTPUT\n  binary  the %zu bytes of the property list\n"
                 "  rc      a resource script carrying them as PIPL %d\n",
                 argc > 0 ? argv[0] : "smeartrace_property_list", smeartrace::kPropertyListSize,
                 smeartrace::kPropertyListResourceId);
    return 2;
  }
  std::string content;
  if (std::strcmp(argv[1], "binary") == 0) {
    const auto bytes = smeartrace::PropertyListBytes();
    content.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  } else {
    content = smeartrace::PropertyListResourceScript();
  }
  // Written beside the target and renamed over it, so a failed run never leaves half a file.
  const std::string temp = std::string(argv[2]) + ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  bool ok = file && std::fwrite(content.data(), 1, content.size(), file) == content.size();
  if (file) ok = std::fclose(file) == 0 && ok;
  if (ok) {
    std::remove(argv[2]);  // rename does not replace an existing file on every system
    ok = std::rename(temp.c_str(), argv[2]) == 0;
  }
  if (!ok) {
    std::remove(temp.c_str());
    std::fprintf(stderr, "smeartrace_property_list: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
