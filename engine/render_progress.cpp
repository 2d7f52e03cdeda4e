// The row reports: one before each row that is a multiple of kRowsPerReport, made in row order
// however the rows were shared out.
#include "render_progress.h"

#include <algorithm>

namespace smeartrace {

const ProgressCallback RenderProgress::kNobody;

RenderProgress::RenderProgress(const ProgressCallback& callback, int32_t height)
    : callback_(callback), height_(std::max(height, 0)) {}

void RenderProgress::Reach(Point point) {
  if (callback_) callback_(point, 100);
}

void RenderProgress::RowsBefore(int32_t row) {
  for (; next_row_ < height_ && next_row_ <= row;
       next_row_ = static_cast<int32_t>(std::min<int64_t>(height_, int64_t{next_row_} + kRowsPerReport)))
    if (callback_) callback_(RowProgress(next_row_, height_), 100);
}

void RenderProgress::Finish() {
  RowsBefore(height_ - 1);
  Reach(kDone);
}

int32_t RowProgress(int32_t y, int32_t height) {
  constexpr float kRowShare = static_cast<float>(RenderProgress::kFieldFound - RenderProgress::kDone);  // -40
  return RenderProgress::kFieldFound - static_cast<int32_t>((kRowShare / static_cast<float>(height)) * static_cast<float>(y));
}

}  // namespace smeartrace
