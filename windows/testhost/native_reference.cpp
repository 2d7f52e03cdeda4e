// Native side of the Windows comparison: loads the native build of the module, runs the scripted
// session and writes its records, which the Windows test host compares its own run against.
#include <cstdio>
#include <string>

#include "module_library.h"
#include "module_session.h"

using namespace smeartrace::testhost;
using smeartrace::ModuleLibrary;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s <session file to write> [native module, default %s]\n", argv[0],
                 SMEARTRACE_NATIVE_MODULE);
    return 2;
  }
  std::string error;
  const ModuleLibrary module = ModuleLibrary::Open(argc == 3 ? argv[2] : SMEARTRACE_NATIVE_MODULE, error);
  if (!module) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  const SessionResult session = RunModuleSession(module);
  if (!WriteRecords(argv[1], session.records)) {
    std::fprintf(stderr, "error: cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("wrote %zu records to %s\n", session.records.size(), argv[1]);
  return 0;
}
