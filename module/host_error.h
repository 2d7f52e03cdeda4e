// HostError: a host error code on its way out of a command as an exception. The code travels in
// a type of its own so that only code meaning to report a host status can report one; an integer
// thrown by anything else is an unexpected failure like any other.
#pragma once

#include "host_api.h"

namespace smeartrace {

struct HostError {
  PF_Err code;
};

// Throws HostError PF_Err_BAD_CALLBACK_PARAM: a host suite or record is missing or unusable.
[[noreturn]] inline void ThrowBadCallback() { throw HostError{PF_Err_BAD_CALLBACK_PARAM}; }

}  // namespace smeartrace
