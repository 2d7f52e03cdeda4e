// The nearest-sample fill of the direction field: every pixel against every sample.
#include "direction_field.h"

#include <stdexcept>

namespace smeartrace {

// A zero or negative side gives no cells rather than an error. The check allows 16 bytes a cell,
// which leaves room over the 12 bytes actually used.
size_t FieldCellCount(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  // 12 bytes a cell across the two grids; refuse sizes whose byte count would not fit.
  if (w > SIZE_MAX / 16 / h) throw std::length_error("direction field too large");
  return w * h;
}

// Negative sizes become 0. Both grids are filled with zeros, so a field built from no samples
// passes every pixel through.
DirectionField::DirectionField(int32_t w, int32_t h) : width(w < 0 ? 0 : w), height(h < 0 ? 0 : h) {
  const size_t cells = FieldCellCount(width, height);
  dir.assign(cells, FieldDirection{0.0f, 0.0f});
  u.assign(cells, 0.0f);
}

// The allocator's argument-free construct leaves these cells unset, so the caller must write every
// one before it is read.
DirectionField::DirectionField(int32_t w, int32_t h, Unset) : width(w < 0 ? 0 : w), height(h < 0 ? 0 : h) {
  const size_t cells = FieldCellCount(width, height);
  dir.resize(cells);
  u.resize(cells);
}

// `samples` must not be empty: NearestSampleIndex returns 0 even when no sample is nearer, and
// that index is read here.
void BuildDirectionFieldRow(std::span<const PathSample> samples, int32_t y, int32_t width, FieldDirection* dir,
                            float* u) {
  const float py = static_cast<float>(y);
  for (int32_t x = 0; x < width; ++x) {
    const PathSample& nearest = samples[NearestSampleIndex(samples, static_cast<float>(x), py)];
    dir[x] = FieldDirection{nearest.dir_x, nearest.dir_y};
    u[x] = nearest.u;
  }
}

void BuildDirectionField(std::span<const PathSample> samples, DirectionField& field) {
  // With no samples the field keeps whatever its constructor left.
  if (samples.empty()) return;
  for (int32_t y = 0; y < field.height; ++y) {
    BuildDirectionFieldRow(samples, y, field.width, field.dir_row(y), field.u_row(y));
  }
}

DirectionField BuildDirectionField(std::span<const PathSample> samples, int32_t width, int32_t height) {
  DirectionField field(width, height);
  BuildDirectionField(samples, field);
  return field;
}

}  // namespace smeartrace
