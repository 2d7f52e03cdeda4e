// Step counts, segment lengths and the Bernstein-form sampling of each cubic segment.
// The expressions are written in the exact order of evaluation that renders rely on.
#include "path_tessellation.h"

#include <cmath>
#include <stdexcept>

#include "render_progress.h"

namespace smeartrace {

int32_t SegmentStepCount(bool dynamic_sampling, int32_t samples, float blur_length, int32_t width, int32_t height) {
  // Without dynamic sampling every segment gets 100 points, whatever the blur, sample count or
  // image size.
  if (!dynamic_sampling) return 100;
  // 64-bit product: equals the 32-bit one wherever that does not overflow.
  const float area = static_cast<float>(static_cast<int64_t>(width) * static_cast<int64_t>(height));
  float size_factor = 1.0f;
  // The bounds are strict, so an area of exactly 2073600 (1920x1080) or exactly 307200 (640x480)
  // keeps the factor 1.
  if (area > 2073600.0f) {
    size_factor = 1.3f;
  } else if (area < 307200.0f) {
    size_factor = 0.7f;
  }
  // Example: samples 16, amount 500, 1920x1080 gives (37.5 + 6.25) * 16 * 1 = 700, held to 300;
  // samples 4, amount 0, 640x480 gives 6.25 * 4 = 25.
  float steps = ((blur_length * 0.075f) + 6.25f) * static_cast<float>(samples) * size_factor;
  // Clamp before converting so that huge, infinite or NaN values never reach the integer
  // conversion; truncating a value inside [20, 300] gives the same as truncate-then-clamp.
  if (steps > 300.0f) steps = 300.0f;
  // Written as a negated test so that NaN, which fails every comparison, also lands on 20.
  if (!(steps >= 20.0f)) steps = 20.0f;
  return static_cast<int32_t>(steps);
}

void ReserveSampleList(std::vector<PathSample>& samples, size_t vertex_count, int32_t steps) {
  // Fewer than two vertices or no steps means no sample, so nothing is reserved.
  if (vertex_count < 2 || steps <= 0) return;
  const size_t segments = vertex_count - 1;
  const size_t per_segment = static_cast<size_t>(steps);
  // The count is checked by division before multiplying, so a product that would wrap size_t
  // throws length_error instead of reserving too little.
  if (segments > samples.max_size() / per_segment) throw std::length_error("path has too many samples");
  samples.reserve(segments * per_segment);
}

std::vector<float> SegmentLengths(std::span<const PF_PathVertex> vertices) {
  std::vector<float> lengths;
  if (vertices.size() < 2) return lengths;
  lengths.reserve(vertices.size() - 1);
  for (size_t i = 1; i < vertices.size(); ++i) {
    const float dx = static_cast<float>(vertices[i].x) - static_cast<float>(vertices[i - 1].x);
    const float dy = static_cast<float>(vertices[i].y) - static_cast<float>(vertices[i - 1].y);
    float length = std::sqrt(dx * dx + dy * dy);
    // The 1-pixel floor gives even coincident vertices a share of the path position.
    if (length < 1.0f) length = 1.0f;
    lengths.push_back(length);
  }
  return lengths;
}

void TessellatePath(std::span<const PF_PathVertex> vertices, int32_t steps, std::span<const float> segment_lengths,
                    std::vector<PathSample>& samples) {
  if (vertices.size() < 2 || steps <= 0) return;

  float path_length = 0.0f;
  for (float length : segment_lengths) path_length = path_length + length;
  // Guards the division below when the lengths are empty or sum to near zero.
  if (path_length < 1e-6f) path_length = 1.0f;
  const float inv_length = 1.0f / path_length;
  // t takes k / steps for k below steps, so t = 1 is never sampled: with 20 steps t runs 0, 0.05,
  // ..., 0.95, and the last vertex itself yields no sample.
  const float r = 1.0f / static_cast<float>(steps);

  float walked = 0.0f;
  for (size_t i = 1; i < vertices.size(); ++i) {
    const PF_PathVertex& from = vertices[i - 1];
    const PF_PathVertex& to = vertices[i];
    const float p0x = static_cast<float>(from.x), p0y = static_cast<float>(from.y);
    const float p1x = static_cast<float>(from.tan_out_x), p1y = static_cast<float>(from.tan_out_y);
    const float p2x = static_cast<float>(to.tan_in_x), p2y = static_cast<float>(to.tan_in_y);
    const float p3x = static_cast<float>(to.x), p3y = static_cast<float>(to.y);
    const float length = segment_lengths[i - 1];
    // a and b are the path fractions at the segment's ends; u runs linearly between them in t, not
    // in arc length along the curve.
    const float a = walked * inv_length;
    const float b = (walked + length) * inv_length;

    for (int32_t k = 0; k < steps; ++k) {
      const float t = static_cast<float>(k) * r;
      const float m = 1.0f - t;
      const float b0 = (m * m) * m;
      const float b1 = ((3.0f * m) * m) * t;
      const float b2 = ((3.0f * m) * t) * t;
      const float b3 = (t * t) * t;
      const float x = b0 * p0x + b1 * p1x + b2 * p2x + b3 * p3x;
      const float y = b0 * p0y + b1 * p1y + b2 * p2y + b3 * p3y;

      // Bezier derivative terms; the common factor 3 is kept in each, and 6 is 3 * 2, though only
      // the direction is used after normalising.
      const float d12 = (6.0f * m) * t;
      const float d01 = (3.0f * m) * m;
      const float d23 = (3.0f * t) * t;
      const float dx = d12 * (p2x - p1x) + d01 * (p1x - p0x) + d23 * (p3x - p2x);
      const float dy = d12 * (p2y - p1y) + d01 * (p1y - p0y) + d23 * (p3y - p2y);

      const float q = dx * dx + dy * dy;
      // A skipped point leaves the list shorter than reserved; later samples keep their own u.
      if (q <= 1e-12f) continue;  // vanishing derivative: no usable tangent here
      const float s = 1.0f / std::sqrt(q);

      float u = a + (b - a) * t;
      // Rounding can put u just past 0 or 1, which the clamps pull back.
      if (u > 1.0f) u = 1.0f;
      if (u < 0.0f) u = 0.0f;
      samples.push_back(PathSample{x, y, dx * s, dy * s, u});
    }
    // walked sums the lengths in the same order as path_length, so the last b matches the total's
    // rounding.
    walked = walked + length;
  }
}

std::vector<PathSample> TessellatePath(std::span<const PF_PathVertex> vertices, int32_t steps) {
  std::vector<PathSample> samples;
  ReserveSampleList(samples, vertices.size(), steps);
  const std::vector<float> lengths = SegmentLengths(vertices);
  TessellatePath(vertices, steps, lengths, samples);
  return samples;
}

std::vector<PathSample> TessellateForRender(std::span<const PF_PathVertex> vertices, int32_t width, int32_t height,
                                            const BlurSettings& settings, RenderProgress& progress) {
  const int32_t steps =
      SegmentStepCount(settings.dynamic_sampling, settings.samples, settings.amount, width, height);
  std::vector<PathSample> samples;
  ReserveSampleList(samples, vertices.size(), steps);
  // A failed reservation throws before this progress point is reached.
  progress.Reach(RenderProgress::kSamplesReserved);
  const std::vector<float> segment_lengths = SegmentLengths(vertices);
  TessellatePath(vertices, steps, segment_lengths, samples);
  progress.Reach(RenderProgress::kPathSampled);
  return samples;
}

}  // namespace smeartrace
