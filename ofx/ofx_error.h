// Failures inside an action, carried to the one place (the main entry) that turns them into the
// status the host reads and, where there is something to say, a message for the user.
#pragma once

#include <stdexcept>
#include <string>

#include "ofx_api.h"

namespace smeartrace::ofx {

class OfxError : public std::runtime_error {
 public:
  OfxError(OfxStatus status, const std::string& message) : std::runtime_error(message), status_(status) {}
  OfxStatus status() const { return status_; }

 private:
  OfxStatus status_;
};

// Throws when a suite call failed.
inline void Check(OfxStatus status) {
  if (status != kOfxStatOK) throw OfxError(status, "");
}

}  // namespace smeartrace::ofx
