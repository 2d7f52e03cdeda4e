// First phase of a render: the mask path's cubic segments become a dense, ordered list of
// samples (position, unit tangent, position along the path). Everything is 32-bit float.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "smeartrace_engine.h"

namespace smeartrace {
class RenderProgress;
}

namespace smeartrace {

struct PathSample {
  float x, y;          // position on the path, pixels
  float dir_x, dir_y;  // unit tangent
  float u;             // normalised position along the path, in [0, 1]
};
static_assert(sizeof(PathSample) == 20);

// Points per segment: 100 without dynamic sampling, else scaled by blur length, samples and
// image size, then held within [20, 300].
int32_t SegmentStepCount(bool dynamic_sampling, int32_t samples, float blur_length, int32_t width, int32_t height);

// Reserves room for every sample the path can yield: (vertex count - 1) * steps.
void ReserveSampleList(std::vector<PathSample>& samples, size_t vertex_count, int32_t steps);

// Chord length of each segment, at least 1 pixel.
std::vector<float> SegmentLengths(std::span<const PF_PathVertex> vertices);

// Appends the samples of every segment, in path order, to `samples` (reserved beforehand).
// `segment_lengths` comes from SegmentLengths for the same vertices.
void TessellatePath(std::span<const PF_PathVertex> vertices, int32_t steps, std::span<const float> segment_lengths,
                    std::vector<PathSample>& samples);

// The first phase of a render as every schedule runs it: the step count for the output's size, the
// reserved list, the segment lengths and the samples, with the progress points between them.
std::vector<PathSample> TessellateForRender(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                                            const BlurSettings& settings, RenderProgress& progress);

// Convenience form: lengths and samples in one call.
std::vector<PathSample> TessellatePath(std::span<const PF_PathVertex> vertices, int32_t steps);

}  // namespace smeartrace
