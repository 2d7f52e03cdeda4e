// The two maths-library functions the engine calls, evaluated over the arguments the engine
// gives them: the taper weight pow(1 - |pos|, taper) and the smoothing weight exp(-k^2 / 2 sigma^2).
// Comparing these between two builds measures how often their maths libraries disagree.
#pragma once

#include "session_records.h"

namespace smeartrace::testhost {

Record TaperPowerProbe();
Record SmoothingExponentialProbe();

}  // namespace smeartrace::testhost
