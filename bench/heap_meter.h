// Counts the bytes the program has on the heap, so a benchmark can report the peak a render adds
// beyond its images. Replaces the global operator new and delete of the benchmark program only.
#pragma once

#include <cstddef>

namespace smeartrace::bench {

// Bytes on the heap now.
size_t HeapInUse();
// Starts a new peak from the current use; PeakSinceReset() is the most in use since then.
void ResetHeapPeak();
size_t PeakSinceReset();

}  // namespace smeartrace::bench
