// Rows of a direction field wherever a render keeps them: the whole field, or a few rows at a
// time in a block that is reused as the render moves down the image (row y in slot y mod slots).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "direction_field.h"

namespace smeartrace::fast {

struct FieldRows {
  FieldDirection* dir = nullptr;
  float* u = nullptr;
  int32_t width = 0;
  int32_t slots = 1;

  FieldDirection* dir_row(int32_t y) const { return dir + Offset(y); }
  float* u_row(int32_t y) const { return u + Offset(y); }

  // All rows of `field`, each in its own slot.
  static FieldRows Of(DirectionField& field) {
    return FieldRows{field.dir.data(), field.u.data(), field.width, std::max(field.height, 1)};
  }

 private:
  size_t Offset(int32_t y) const { return static_cast<size_t>(y % slots) * static_cast<size_t>(width); }
};

}  // namespace smeartrace::fast
