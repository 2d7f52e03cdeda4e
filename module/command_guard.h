// The guard around every command handler: no exception ever reaches the host.
#pragma once

#include "host_api.h"
#include "host_error.h"

namespace smeartrace {

// Runs `handler` and returns its result. A thrown HostError becomes its code; anything else thrown
// (memory exhaustion, a library error, a bare integer) becomes PF_Err_INTERNAL_STRUCT_DAMAGED.
template <class Handler>
PF_Err RunGuarded(Handler&& handler) noexcept {
  try {
    return handler();
  } catch (const HostError& error) {
    return error.code;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}

// `pointer` itself, or a thrown HostError PF_Err_BAD_CALLBACK_PARAM when the host passed none.
template <class T>
T& Required(T* pointer) {
  if (!pointer) throw HostError{PF_Err_BAD_CALLBACK_PARAM};
  return *pointer;
}

}  // namespace smeartrace
