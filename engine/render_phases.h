// A render's phases in their one order, and the progress points and phase times between them, for
// both schedules and for pictures of the field: the path is sampled (progress 10 and 30), every
// buffer of the render is made (40), the field of the first band of rows is found and smoothed
// (60), then band after band from the top the field is found and smoothed and the band blurred
// (the row reports), and the render ends (100). The literal schedule takes the whole image as one
// band; a picture of the field blurs nothing.
//
// A schedule supplies the work of its phases as a type with
//   int32_t BandRows() const;           rows a band takes (at least 1)
//   void Field(int32_t y0, int32_t y1);  the field phases for rows [y0, y1), bands in order
//   void Blur(int32_t y0, int32_t y1);   the blur phase for those rows (absent for a picture)
// made by `make_work(samples)` once the path is sampled.
//
// The cancel check is asked between the phases and before each band's field and blur; when it
// says stop, RunPhases returns at once, with no further report.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "path_tessellation.h"
#include "phase_clock.h"
#include "render_progress.h"
#include "smeartrace_engine.h"

namespace smeartrace {

template <class Work>
concept BlursRows = requires(Work& work, int32_t y) { work.Blur(y, y); };

template <class MakeWork>
void RunPhases(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height, const BlurSettings& settings,
               RenderProgress& progress, PhaseClock& clock, MakeWork&& make_work) {
  progress.Reach(RenderProgress::kStarted);
  if (progress.Stop()) return;
  // Destroyed in reverse order of making (the work and its buffers, then the samples), on every way out.
  const std::vector<PathSample> samples = TessellateForRender(vertices, width, height, settings, progress);
  clock.Mark(Phase::kTessellation);
  if (progress.Stop()) return;

  auto work = make_work(std::span<const PathSample>(samples));
  clock.Mark(Phase::kField);
  progress.Reach(RenderProgress::kBuffersMade);
  if (progress.Stop()) return;

  const int32_t band = work.BandRows();
  work.Field(0, std::min(height, band));
  progress.Reach(RenderProgress::kFieldFound);
  for (int32_t y0 = 0, y1 = 0; y0 < height; y0 = y1) {
    y1 = static_cast<int32_t>(std::min<int64_t>(height, int64_t{y0} + band));
    if (y0 > 0 && !progress.Stop()) work.Field(y0, y1);
    if (progress.Stop()) return;
    if constexpr (BlursRows<decltype(work)>) work.Blur(y0, y1);
  }
  if (progress.Stop()) return;
  progress.Finish();
  if constexpr (BlursRows<decltype(work)>) clock.Mark(Phase::kBlur);
}

}  // namespace smeartrace
