// SuiteHandler: the per-call holder of host suites. It acquires each suite on first use and
// releases everything it acquired when it ends, so no way out of a command leaks a suite.
#pragma once

#include <vector>

#include "host_api.h"
#include "host_error.h"

namespace smeartrace {

// True when the basic suite is there and offers both acquire and release.
bool IsUsable(const SPBasicSuite* basic);

class SuiteHandler {
 public:
  // Throws PF_Err_BAD_CALLBACK_PARAM when `basic` is missing or lacks acquire or release.
  explicit SuiteHandler(const SPBasicSuite* basic);
  ~SuiteHandler();
  SuiteHandler(const SuiteHandler&) = delete;
  SuiteHandler& operator=(const SuiteHandler&) = delete;

  // The suite's function table; throws PF_Err_BAD_CALLBACK_PARAM when the host refuses it or
  // hands back no table.
  template <class Suite>
  const Suite& Get(const char* name, A_long version) {
    const void* table = Acquire(name, version);
    if (!table) ThrowBadCallback();
    return *static_cast<const Suite*>(table);
  }

  // The same, but null instead of an exception.
  template <class Suite>
  const Suite* TryGet(const char* name, A_long version) {
    return static_cast<const Suite*>(Acquire(name, version));
  }

  // Releases every suite acquired so far, newest first. Also done by the destructor.
  void ReleaseAll() noexcept;

 private:
  struct Held {
    const char* name;
    A_long version;
    const void* table;
  };

  const void* Acquire(const char* name, A_long version);

  const SPBasicSuite* basic_;
  std::vector<Held> held_;
};

}  // namespace smeartrace
