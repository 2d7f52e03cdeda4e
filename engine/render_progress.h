// The progress a render reports, written once for both schedules: 0 when it starts, 10 once the
// path's sample list is reserved, 30 once the path is sampled, 40 once every buffer is made, 60
// once the field is found, then before every 50th row the share of rows done (60 up to 99), and
// 100 at the end. Every report is made on the thread that called the engine. The same object asks
// the caller's cancel check whether to stop, after each row report and where RunPhases asks it
// between bands; once the check has said stop it is not asked again.
#pragma once

#include <cstdint>

#include "smeartrace_engine.h"

namespace smeartrace {

class RenderProgress {
 public:
  // The points every render reaches, in this order, with the value reported at each.
  enum Point : int32_t {
    kStarted = 0,
    kSamplesReserved = 10,
    kPathSampled = 30,
    kBuffersMade = 40,
    kFieldFound = 60,
    kDone = 100,
  };
  // A row report is due before every row that is a multiple of this.
  static constexpr int32_t kRowsPerReport = 50;

  // Reports to `callback` (which may be empty) for a render of `height` rows. A progress made
  // with no callback reports nothing.
  RenderProgress(const ProgressCallback& callback, int32_t height);
  // The same, asking `cancel` (which may be empty) whether to stop.
  RenderProgress(const ProgressCallback& callback, const CancelCheck& cancel, int32_t height);
  static RenderProgress Silent() { return RenderProgress(kNobody, 0); }

  void Reach(Point point);
  // Makes every row report due before a row up to `row`, in order, once each: the caller has
  // finished every row above `row`.
  void RowsBefore(int32_t row);
  // The row reports still due, then 100.
  void Finish();

  // Asks the cancel check (unless it already said stop): true when the render is to stop.
  bool Stop();
  // Whether the check has said stop, without asking it.
  bool stopped() const { return stopped_; }

 private:
  static const ProgressCallback kNobody;
  static const CancelCheck kNoCheck;
  const ProgressCallback& callback_;
  const CancelCheck& cancel_;
  bool stopped_ = false;
  int32_t height_;
  int32_t next_row_ = 0;  // the row whose report is due next
};

// The value reported before row y (a multiple of kRowsPerReport) of `height`: 60 up to 99.
int32_t RowProgress(int32_t y, int32_t height);

}  // namespace smeartrace
