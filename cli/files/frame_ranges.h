// A list of frames written back as a --frames list ("1001-1012,1015"), so a log line about
// finished or failed frames can be pasted into a retry. Allocates nothing: the interrupt handler
// writes its line with it.
#pragma once

#include <cstddef>

namespace smeartrace::cli {

// Calls emit(text, length) with the pieces of the list of those `numbers[i]` for which
// taken(i) is true, in their order: runs of consecutive frames become "FIRST-LAST".
template <class Taken, class Emit>
void WriteFrameRanges(const int* numbers, size_t count, Taken taken, Emit emit) {
  auto number = [&](long long value) {
    char digits[24];
    size_t n = sizeof digits;
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
    do {
      digits[--n] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) digits[--n] = '-';
    emit(digits + n, sizeof digits - n);
  };
  bool first = true;
  for (size_t i = 0; i < count;) {
    if (!taken(i)) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j + 1 < count && taken(j + 1) && static_cast<long long>(numbers[j + 1]) == numbers[j] + 1LL) ++j;
    if (!first) emit(",", 1);
    first = false;
    number(numbers[i]);
    if (j > i) {
      emit("-", 1);
      number(numbers[j]);
    }
    i = j + 1;
  }
}

}  // namespace smeartrace::cli
