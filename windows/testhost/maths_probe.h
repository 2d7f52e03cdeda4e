// The engine's power and exponential, evaluated over the arguments the engine gives them: the
// taper weight pow(1 - |pos|, taper) and the smoothing weight exp(-k^2 / 2 sigma^2). Two builds
// must agree on every result.
#pragma once

#include "session_records.h"

namespace smeartrace::testhost {

Record TaperPowerProbe();
Record SmoothingExponentialProbe();

}  // namespace smeartrace::testhost
