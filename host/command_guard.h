// The guard around every command handler: no exception ever reaches the host.
#pragma once

#include "host_api.h"

namespace smeartrace {

// Runs `handler` and returns its result. A thrown host error code (a plain PF_Err) becomes the
// result; anything else thrown (memory exhaustion, a library error) becomes
// PF_Err_INTERNAL_STRUCT_DAMAGED.
template <class Handler>
PF_Err RunGuarded(Handler&& handler) noexcept {
  try {
    return handler();
  } catch (PF_Err err) {
    return err;
  } catch (...) {
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
}

// `pointer` itself, or a thrown PF_Err_BAD_CALLBACK_PARAM when the host passed none.
template <class T>
T& Required(T* pointer) {
  if (!pointer) throw static_cast<PF_Err>(PF_Err_BAD_CALLBACK_PARAM);
  return *pointer;
}

}  // namespace smeartrace
