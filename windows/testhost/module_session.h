// One scripted session with an effect module, the same on every platform: registration, global
// set-up, parameter set-up, about, smart pre-render, and renders of built-in images and mask
// paths at all three pixel depths. Produces the records that two builds of the module must share.
#pragma once

#include <string>
#include <vector>

#include "module_library.h"
#include "session_records.h"

namespace smeartrace::testhost {

struct SessionResult {
  std::vector<Record> records;
  // The strings the module should send to the debug output during the session, in order, each
  // quoted and escaped the way Wine's debug channel prints them ("Using 8-bit format\n").
  std::vector<std::string> expected_debug_strings;
};

SessionResult RunModuleSession(const ModuleLibrary& module);

}  // namespace smeartrace::testhost
