// Second phase of a render: every pixel takes the tangent and path position of its nearest
// path sample. The field is the output's size and lives for one render.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "blur_thresholds.h"
#include "fast/lanes_scalar.h"
#include "path_tessellation.h"
#include "pixel_arithmetic.h"

namespace smeartrace {

struct FieldDirection {
  float dir_x, dir_y;
};

// Allocates without value-initialising, so a grid that is about to be written in full is not
// first cleared: clearing touches every page of memory once more, on one thread.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// Two grids of width x height cells, rows from the top, zero when created (unless the maker
// asks for them unset, to write every cell itself). Stored as one block per grid; row(y) gives row y.
struct DirectionField {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<FieldDirection, UninitialisedAllocator<FieldDirection>> dir;
  std::vector<float, UninitialisedAllocator<float>> u;

  DirectionField() = default;
  DirectionField(int32_t w, int32_t h);
  struct Unset {};
  DirectionField(int32_t w, int32_t h, Unset);

  FieldDirection* dir_row(int32_t y) { return dir.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  const FieldDirection* dir_row(int32_t y) const {
    return dir.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
  }
  float* u_row(int32_t y) { return u.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  const float* u_row(int32_t y) const { return u.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
};

// Number of cells of a width x height grid; throws std::length_error when it cannot be held.
size_t FieldCellCount(int32_t width, int32_t height);

// Exhaustive nearest-sample search. Ties go to the earlier sample. With no sample at all the
// field stays zero (every pixel then passes through the blur unchanged).
void BuildDirectionField(std::span<const PathSample> samples, DirectionField& field);
DirectionField BuildDirectionField(std::span<const PathSample> samples, int32_t width, int32_t height);
// One row y of `width` cells of that search; `samples` must not be empty.
void BuildDirectionFieldRow(std::span<const PathSample> samples, int32_t y, int32_t width, FieldDirection* dir,
                            float* u);

// The search for one pixel: index of the nearest sample (0 when none is nearer than 1e5 px).
inline size_t NearestSampleIndex(std::span<const PathSample> samples, float px, float py) {
  float best = kNoSampleNearer;
  size_t index = 0;
  for (size_t j = 0; j < samples.size(); ++j) {
    const float d = SquaredLengthLanes<ScalarLanes>(py - samples[j].y, px - samples[j].x);
    if (d < best) {
      best = d;
      index = j;
    }
  }
  return index;
}

}  // namespace smeartrace
