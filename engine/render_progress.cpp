// The row reports: one before each row that is a multiple of kRowsPerReport, made in row order
// however the rows were shared out.
#include "render_progress.h"

#include <algorithm>

namespace smeartrace {

// Empty defaults: callback_ and cancel_ are references, so these statics give them something that
// lasts.
const ProgressCallback RenderProgress::kNobody;
const CancelCheck RenderProgress::kNoCheck;

RenderProgress::RenderProgress(const ProgressCallback& callback, int32_t height)
    : RenderProgress(callback, kNoCheck, height) {}

RenderProgress::RenderProgress(const ProgressCallback& callback, const CancelCheck& cancel, int32_t height)
    : callback_(callback), cancel_(cancel), height_(std::max(height, 0)) {}

bool RenderProgress::Stop() {
  // Once the check says stop, the answer is kept and the check is never asked again.
  if (!stopped_ && cancel_) stopped_ = cancel_();
  return stopped_;
}

void RenderProgress::Reach(Point point) {
  if (callback_) callback_(point, 100);
}

void RenderProgress::RowsBefore(int32_t row) {
  // Reports each due row up to `row`, stepping by kRowsPerReport capped at height_ in 64 bits;
  // with height 120 and row 119 it reports rows 0, 50 and 100. A stop ends the loop.
  for (; !stopped_ && next_row_ < height_ && next_row_ <= row;
       next_row_ = static_cast<int32_t>(std::min<int64_t>(height_, int64_t{next_row_} + kRowsPerReport))) {
    if (callback_) callback_(RowProgress(next_row_, height_), 100);
    Stop();
  }
}

void RenderProgress::Finish() {
  RowsBefore(height_ - 1);
  Reach(kDone);
}

int32_t RowProgress(int32_t y, int32_t height) {
  constexpr float kRowShare = static_cast<float>(RenderProgress::kFieldFound - RenderProgress::kDone);  // -40
  // Height 120, y 100: -40 / 120 * 100 is -33.3, truncated to -33, so 60 + 33 = 93; a y below
  // height keeps the value under 100.
  return RenderProgress::kFieldFound - static_cast<int32_t>((kRowShare / static_cast<float>(height)) * static_cast<float>(y));
}

}  // namespace smeartrace
