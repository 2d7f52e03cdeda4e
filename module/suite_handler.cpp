// SuiteHandler: acquisition on first use, release of everything at the end.
#include "suite_handler.h"

#include <cstring>

#include "host_error.h"

namespace smeartrace {

bool IsUsable(const SPBasicSuite* basic) { return basic && basic->AcquireSuite && basic->ReleaseSuite; }

SuiteHandler::SuiteHandler(const SPBasicSuite* basic) : basic_(basic) {
  if (!IsUsable(basic_)) ThrowBadCallback();
}

SuiteHandler::~SuiteHandler() { ReleaseAll(); }

void SuiteHandler::ReleaseAll() noexcept {
  while (!held_.empty()) {
    const Held held = held_.back();
    held_.pop_back();
    basic_->ReleaseSuite(held.name, held.version);
  }
}

const void* SuiteHandler::Acquire(const char* name, A_long version) {
  for (const Held& held : held_)
    if (held.version == version && std::strcmp(held.name, name) == 0) return held.table;

  // Room first: once the host has handed the suite over, recording it must not fail.
  held_.reserve(held_.size() + 1);
  const void* table = nullptr;
  if (basic_->AcquireSuite(name, version, &table) != PF_Err_NONE) return nullptr;
  // A success with no table still counts as an acquisition on the host's side, so it is
  // released like any other.
  held_.push_back({name, version, table});
  return table;
}

}  // namespace smeartrace
