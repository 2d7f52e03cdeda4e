// The Windows test host: loads Smeartrace.aex as the host application does, checks the property
// list it carries as a resource, drives both entry points through the scripted session and
// compares every result with the native build's. Writes the debug strings the module should have
// sent, for the Wine runner to check against what Wine captured.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "module_library.h"
#include "module_session.h"
#include "session_comparison.h"

using namespace smeartrace::testhost;
using smeartrace::ModuleLibrary;

namespace {

constexpr WORD kPropertyListId = 16000;
const WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // 1033

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Finds the property list the way a host does and compares it with the generator's bytes.
// Resource type names are matched without regard to case, so both spellings must find it.
bool CheckPropertyList(const ModuleLibrary& module, const std::vector<uint8_t>& expected) {
  bool ok = true;
  for (const char* type : {"PiPL", "PIPL"}) {
    HMODULE handle = static_cast<HMODULE>(module.handle());
    HRSRC info = FindResourceExA(handle, type, MAKEINTRESOURCEA(kPropertyListId), kUsEnglish);
    HGLOBAL loaded = info ? LoadResource(handle, info) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) {
      std::printf("property list: FAILED, no resource of type %s, id %u, language %u\n", type, kPropertyListId,
                  kUsEnglish);
      ok = false;
      continue;
    }
    const DWORD size = SizeofResource(handle, info);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (std::vector<uint8_t>(bytes, bytes + size) != expected) {
      std::printf("property list: FAILED, resource %s is %lu bytes and differs from the generator's %zu bytes\n", type,
                  static_cast<unsigned long>(size), expected.size());
      ok = false;
    } else {
      std::printf("property list: resource %s %u/%u matches the generator's %zu bytes\n", type, kPropertyListId,
                  kUsEnglish, expected.size());
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr,
                 "usage: %s <Smeartrace.aex> <property list bytes> <native session file> <debug strings to write>\n",
                 argv[0]);
    return 2;
  }
  std::vector<uint8_t> property_list;
  if (!ReadWholeFile(argv[2], property_list)) {
    std::fprintf(stderr, "error: cannot read the property list %s\n", argv[2]);
    return 1;
  }
  std::vector<Record> native;
  std::string error;
  if (!ReadRecords(argv[3], native, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  const ModuleLibrary module = ModuleLibrary::Open(argv[1], error);
  if (!module) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }

  bool ok = CheckPropertyList(module, property_list);
  const SessionResult session = RunModuleSession(module);

  std::ofstream debug(argv[4], std::ios::trunc);
  for (const std::string& line : session.expected_debug_strings) debug << line << '\n';
  debug.close();
  if (!debug) {
    std::fprintf(stderr, "error: cannot write %s\n", argv[4]);
    return 1;
  }

  const ComparisonReport report = CompareSessions(native, session.records);
  for (const std::string& line : report.lines) std::printf("%s\n", line.c_str());
  ok = ok && report.passed;
  std::printf("%s\n", ok ? "The Windows module matches the native build." : "FAILED");
  return ok ? 0 : 1;
}
