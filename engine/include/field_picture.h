// The direction field a render with these settings uses, read cell by cell for pictures of it:
// found by the same phases and the same schedule choice as the render, without the blur. Also the
// points where a render samples the path.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace {

// What the blur does at one cell: the field's direction there (unit length, or shorter where
// smoothing met disagreeing neighbours; zero where the path gives no direction) and the strength
// the path position gives it, 0..1 within the control ranges, as the blur pass ramps it.
struct FieldCell {
  float dir_x, dir_y;
  float strength;
};

class FieldPicture {
 public:
  FieldPicture(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height, const BlurSettings& settings,
               const ExecutionOptions& options = {});
  ~FieldPicture();
  FieldPicture(FieldPicture&&) noexcept;
  FieldPicture& operator=(FieldPicture&&) noexcept;

  int32_t width() const;
  int32_t height() const;
  // Cell (x, y), rows from the top; x in [0, width), y in [0, height).
  FieldCell Cell(int32_t x, int32_t y) const;

 private:
  struct Field;
  std::unique_ptr<Field> field_;
};

struct PathPoint {
  float x, y;
};

// The points, in path order, at which a render of `width` x `height` samples the path; none when
// the path gives no direction anywhere (too short, or not finite), and the render then leaves the
// image unchanged.
std::vector<PathPoint> RenderPathPoints(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                                        const BlurSettings& settings);

}  // namespace smeartrace
