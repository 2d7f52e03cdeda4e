// Field smoothing in bands: the horizontal pass row by row through a padded copy of one row, the
// vertical pass strip by strip through a copy of a few columns' rows. Each cell sums its taps in
// the literal order, so the result is the literal one; the scratch is a row and a strip per
// thread instead of a second field. Either pass can take any range of rows, so a render can
// smooth the field a band at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "direction_field.h"
#include "fast/field_rows.h"

namespace smeartrace {
class TaskRunner;
}

namespace smeartrace::fast {

struct VectorLoops;

class FieldSmoother {
 public:
  // For a field `width` x `height` and vertical passes of at most `most_rows` rows at once.
  FieldSmoother(float smoothness, int32_t width, int32_t height, int32_t most_rows, int32_t threads,
                const VectorLoops& loops);

  // False when the smoothness leaves the field unchanged.
  bool active() const { return !weights_.empty(); }
  int32_t radius() const { return radius_; }

  // Horizontal pass over rows [y_begin, y_end), in place.
  void Horizontal(int32_t y_begin, int32_t y_end, const FieldRows& rows, TaskRunner& pool);
  // Vertical pass giving rows [y_begin, y_end) of `to` from the rows of `from` within the radius
  // (row numbers held to the field). `from` may be `to`: each strip is copied out before any of
  // it is written.
  void Vertical(int32_t y_begin, int32_t y_end, const FieldRows& from, const FieldRows& to, TaskRunner& pool);

 private:
  // A row's directions (two floats a cell) and positions, padded by `radius` copies of its end
  // cells on each side.
  struct PaddedRow {
    std::vector<float> dir, u;
  };

  std::vector<float> weights_;
  int32_t radius_ = 0;
  float f_ = 0.0f;
  int32_t width_, height_, strip_width_;
  const VectorLoops& loops_;
  std::vector<PaddedRow> row_in_;  // per thread
  std::vector<std::vector<float>> strip_;  // per thread: a strip's rows, within the radius
};

// The whole field at once (the benchmark of the smoothing phase alone).
void SmoothDirectionFieldFast(DirectionField& field, float smoothness, const VectorLoops& loops, TaskRunner& pool);

}  // namespace smeartrace::fast
