// A size header in front of every block lets delete know what it frees; two atomics keep the
// running total and its peak.
#include "heap_meter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace smeartrace::bench {
namespace {

// Bytes the program asked for in blocks still live, not counting headers, and the highest that
// total has reached since the last ResetHeapPeak().
std::atomic<size_t> in_use{0};
std::atomic<size_t> peak{0};
// The header is one max_align_t wide, so the pointer handed back keeps malloc's alignment while
// the header's start holds the requested size.
constexpr size_t kHeader = alignof(std::max_align_t);

void* Allocate(size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  // The CAS loop only raises peak: on failure compare_exchange_weak reloads `seen`, and the loop
  // stops once another thread has stored a value at least `now`.
  const size_t now = in_use.fetch_add(size) + size;
  size_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void Free(void* p) {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  // The size comes from the header, so the sized deletes below ignore their size argument.
  in_use.fetch_sub(*static_cast<size_t*>(block));
  std::free(block);
}

}  // namespace

size_t HeapInUse() { return in_use.load(); }
// Peak restarts at the current use, so PeakSinceReset() minus a HeapInUse() taken just before is
// the most one render added.
void ResetHeapPeak() { peak.store(in_use.load()); }
size_t PeakSinceReset() { return peak.load(); }

}  // namespace smeartrace::bench

void* operator new(size_t size) { return smeartrace::bench::Allocate(size); }
void* operator new[](size_t size) { return smeartrace::bench::Allocate(size); }
void operator delete(void* p) noexcept { smeartrace::bench::Free(p); }
void operator delete[](void* p) noexcept { smeartrace::bench::Free(p); }
void operator delete(void* p, size_t) noexcept { smeartrace::bench::Free(p); }
void operator delete[](void* p, size_t) noexcept { smeartrace::bench::Free(p); }
