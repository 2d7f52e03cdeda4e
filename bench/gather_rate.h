// The machine's own rate for the blur's access pattern, as a limit to hold the blur pass against.
#pragma once

namespace smeartrace::bench {

// Registers gather/<where>/<threads> benchmarks; each reports samples_per_s.
void RegisterGatherRate(bool small, int threads);

}  // namespace smeartrace::bench
