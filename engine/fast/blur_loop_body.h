// The blur phase's loops, written once over a lane type and compiled into one file per instruction
// set (see vector_loops.h): the plan of a span of a row, then the sampling and finishing of its
// blurred pixels. Lanes are always different pixels; the arithmetic of each is the literal pass's
// own (pixel_arithmetic.h), so every lane width gives the same bits. What is here is the schedule:
// which pixels go together, what is worked out once for a group, how samples are loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "blur_thresholds.h"
#include "depth_traits.h"
#include "fast/blur_loop.h"
#include "fast/loop_body.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words are unpacked as little-endian");

namespace {

using smeartrace::fast::BlurBatchArgs;
using smeartrace::fast::BlurLoops;
using smeartrace::fast::PlanSpanArgs;

// The plans of V::kLanes cells from cell i.
template <class V>
SMEARTRACE_HOT_INLINE void PlanSpanLanes(const PlanSpanArgs& a, int32_t i) {
  typename V::I dx_bits, dy_bits;
  V::LoadWordPairs(reinterpret_cast<const uint8_t*>(a.dir + 2 * static_cast<ptrdiff_t>(i)), dx_bits, dy_bits);
  typename V::I n;
  typename V::F vx, vy;
  smeartrace::PlanLanes<V>(a.constants, V::Bits(dx_bits), V::Bits(dy_bits), V::Load(a.u + i), n, vx, vy);
  V::IStore(a.n + i, n);
  V::Store(a.vx + i, vx);
  V::Store(a.vy + i, vy);
}

template <class V>
void PlanSpanBody(const PlanSpanArgs& a) {
  int32_t i = 0;
  for (; i + V::kLanes <= a.count; i += V::kLanes) PlanSpanLanes<V>(a, i);
  for (; i < a.count; ++i) PlanSpanLanes<ScalarLanes>(a, i);
}

// Whether every lane's coordinate (SampleCoordinateLanes) lies inside [0, limit] without holding,
// at both positions. Each step of the sum is a rounded monotone function of the position (the
// step fixed, finite), so where the first and last sample of a line are inside, every sample is.
template <class V>
SMEARTRACE_HOT_INLINE bool InsideLanes(typename V::F step, typename V::F first, typename V::F last, typename V::F pixel,
                                       typename V::I limit) {
  const typename V::I a = smeartrace::SampleCoordinateLanes<V, false>(step, first, pixel, limit);
  const typename V::I b = smeartrace::SampleCoordinateLanes<V, false>(step, last, pixel, limit);
  const typename V::I zero = V::ISet1(0);
  // NaN and sums beyond the int range truncate to INT_MIN, which fails the test.
  return V::AllEqual(V::IMax(V::IMin(a, limit), zero), a) &&
         V::AllEqual(V::IMax(V::IMin(b, limit), zero), b);
}

using smeartrace::DepthTraits;
using smeartrace::PixelDepth;

// The four channels of each lane's sample pixel, as floats in channel units.
template <class V, PixelDepth D, bool kRowUniform>
SMEARTRACE_HOT_INLINE void ReadSamples(const BlurBatchArgs& a, typename V::I col, typename V::I row, typename V::F& A,
                                       typename V::F& R, typename V::F& G, typename V::F& B) {
  using I = typename V::I;
  constexpr int L = V::kLanes;
  constexpr int32_t kBytes = DepthTraits<D>::kBytesPerPixel;
  I word[4];
  // Most groups sample L neighbouring pixels of one row: one plain load then serves all lanes.
  const int32_t col0 = V::First(col), row0 = V::First(row);
  // Where lanes take different steps, neighbouring samples rarely are, and the test's branch
  // would be mispredicted: a gather alone costs less.
  constexpr bool kTryRow = kRowUniform || !V::kGathers;
  if (kTryRow && (kRowUniform || V::AllEqual(row, V::ISet1(row0))) && V::AllEqual(col, V::IAdd(V::ISet1(col0), V::Iota()))) {
    const uint8_t* px = a.rows[row0] + static_cast<ptrdiff_t>(col0) * kBytes;
    if constexpr (D == PixelDepth::kArgb8) {
      word[0] = V::LoadWords(px);
    } else if constexpr (D == PixelDepth::kArgb16) {
      V::LoadWordPairs(px, word[0], word[1]);
    } else {
      V::LoadQuads(px, A, R, G, B);
      return;
    }
  } else if (V::kGathers && a.offsets_fit) {
    if constexpr (V::kGathers) {
      const uint8_t* base = a.rows[0];
      const I offset = V::IAdd(V::IMul(row, V::ISet1(a.stride)), V::template ISll<kBytes == 4 ? 2 : kBytes == 8 ? 3 : 4>(col));
      for (int k = 0; k < kBytes / 4; ++k) word[k] = V::GatherWords(base + 4 * k, offset);
    }
  } else {
    alignas(32) int32_t sx[L], sy[L], words[4][L];
    V::IStore(sx, col);
    V::IStore(sy, row);
    for (int l = 0; l < L; ++l) {
      const uint8_t* px = a.rows[sy[l]] + static_cast<ptrdiff_t>(sx[l]) * kBytes;
      for (int k = 0; k < kBytes / 4; ++k) std::memcpy(&words[k][l], px + 4 * k, 4);
    }
    for (int k = 0; k < kBytes / 4; ++k) word[k] = V::ILoad(words[k]);
  }
  if constexpr (D == PixelDepth::kArgb8) {
    A = V::ToF(V::IAnd(word[0], 0xff));
    R = V::ToF(V::IAnd(V::template ISrl<8>(word[0]), 0xff));
    G = V::ToF(V::IAnd(V::template ISrl<16>(word[0]), 0xff));
    B = V::ToF(V::template ISrl<24>(word[0]));
  } else if constexpr (D == PixelDepth::kArgb16) {
    A = V::ToF(V::IAnd(word[0], 0xffff));
    R = V::ToF(V::template ISrl<16>(word[0]));
    G = V::ToF(V::IAnd(word[1], 0xffff));
    B = V::ToF(V::template ISrl<16>(word[1]));
  } else {
    A = V::Bits(word[0]), R = V::Bits(word[1]), G = V::Bits(word[2]), B = V::Bits(word[3]);
  }
}

// How the lanes of a group differ: in count (kMixed), or only in column (kUniform: one count, so
// shared positions and weights), or not even in step (kSameStep: one count and one step vector,
// so every lane samples the same row and the row is worked out once).
enum class Lanes { kMixed, kUniform, kSameStep };

// The shared positions of a count's samples (and, without Ignore Alpha, the sum of its weights),
// each computed once by the expression the loop would use, for kChunk samples at a time: a batch
// sorted by count fills it once per count, and the loop then broadcasts each position from memory
// instead of working it out in scalar registers at every group.
struct PositionTable {
  static constexpr int32_t kChunk = 512;
  alignas(64) float pos[kChunk];
  int32_t n = -1, woff = -1, first = -1;  // count, weight offset and first sample of the values held
  float scale = 0.0f;
  float sum_w = 0.0f;  // of the weights of samples 0 to the chunk's end, in order

  // Positions [from, from + kChunk) of count n (its 1/n or 2/n `s`, weights from `weight_offset`),
  // and the sum of the weights up to the chunk's end: chunks after the first are filled in turn.
  void Fill(const BlurBatchArgs& a, int32_t count, float s, int32_t weight_offset, int32_t from) {
    if (count == n && s == scale && weight_offset == woff && from == first) return;
    n = count, scale = s, woff = weight_offset, first = from;
    const int32_t to = count - from < kChunk ? count : from + kChunk;
    float total = from == 0 ? 0.0f : sum_w;
    for (int32_t i = from; i < to; ++i) {
      pos[i - from] = smeartrace::SamplePositionLanes<ScalarLanes>(static_cast<float>(i) + 0.5f, s, a.position_shift);
      total += a.tapered ? a.weights[weight_offset + i] : 1.0f;
    }
    sum_w = total;
  }
};

// One group of lanes through all its samples. kIgnoreAlpha: skip samples below the threshold
// instead of premultiplying.
template <class V, PixelDepth D, Lanes kLanesAre, bool kIgnoreAlpha, bool kInside>
void SampleGroup(const BlurBatchArgs& args, const int32_t* n, const int32_t* woff, const float* scale, const float* vx,
                 const float* vy, typename V::F lane_x, smeartrace::SampleSumLanes<V>& out, PositionTable& table) {
  // A copy of the record no store can reach, so its fields stay in registers through the loop.
  const BlurBatchArgs a = args;
  using F = typename V::F;
  using I = typename V::I;
  constexpr int L = V::kLanes;
  constexpr bool kUniform = kLanesAre != Lanes::kMixed;
  const F y_pixel = V::Set1(static_cast<float>(a.y));
  const I max_x = V::ISet1(a.max_x), max_y = V::ISet1(a.max_y);
  const I lane_n = V::ILoad(n), lane_woff = V::ILoad(woff);
  const F lane_scale = V::Load(scale), lane_vx = V::Load(vx), lane_vy = V::Load(vy);
  const F lane_shift = V::Set1(a.position_shift);
  const F alpha_scale = V::Set1(a.alpha_scale);
  int32_t most = 0;
  for (int l = 0; l < L; ++l) most = n[l] > most ? n[l] : most;
  smeartrace::SampleSumLanes<V> sums;
  // With one count, the positions and (every sample counted) the sum of weights are shared by the
  // lanes and come from the table; the sum as one float frees a vector register for the colours.
  for (int32_t chunk = 0; chunk < most; chunk += PositionTable::kChunk) {
    if constexpr (kUniform) table.Fill(a, most, scale[0], woff[0], chunk);
    const int32_t chunk_end = most - chunk < PositionTable::kChunk ? most : chunk + PositionTable::kChunk;
    for (int32_t i = chunk; i < chunk_end; ++i) {
      F pos;
      float shared_pos = 0.0f;
      if constexpr (kUniform) {
        shared_pos = table.pos[i - chunk];
        pos = V::Set1(shared_pos);
      } else {
        pos = smeartrace::SamplePositionLanes<V>(V::Set1(static_cast<float>(i) + 0.5f), lane_scale, lane_shift);
      }
      const I col = smeartrace::SampleCoordinateLanes<V, !kInside>(lane_vx, pos, lane_x, max_x);
      I row;
      if constexpr (kLanesAre == Lanes::kSameStep) {
        row = V::ISet1(smeartrace::SampleCoordinateLanes<ScalarLanes, !kInside>(vy[0], shared_pos,
                                                                                static_cast<float>(a.y), a.max_y));
      } else {
        row = smeartrace::SampleCoordinateLanes<V, !kInside>(lane_vy, pos, y_pixel, max_y);
      }

      F w = V::Set1(1.0f);
      typename V::M active{};
      if constexpr (!kUniform) active = V::ILt(V::ISet1(i), lane_n);
      if (a.tapered) {
        if constexpr (kUniform) {
          w = V::Set1(a.weights[woff[0] + i]);
        } else if constexpr (V::kGathers) {
          w = V::GatherFloats(a.weights, V::IAdd(lane_woff, V::SelectI(active, V::ISet1(i), V::ISet1(0))));
        } else {
          alignas(32) float w_lane[L];
          for (int l = 0; l < L; ++l) w_lane[l] = a.weights[woff[l] + (i < n[l] ? i : 0)];
          w = V::Load(w_lane);
        }
      }

      F A, R, G, B;
      ReadSamples<V, D, kLanesAre == Lanes::kSameStep>(a, col, row, A, R, G, B);

      if constexpr (kIgnoreAlpha) {
        const typename V::M skip = V::Lt(A, V::Set1(a.ignore_below));
        const typename V::M use = kUniform ? V::Not(skip) : V::AndNot(skip, active);
        smeartrace::AccumulateLanes<V, true, true>(sums, R, G, B, A, w, use);
      } else {
        smeartrace::PremultiplySampleLanes<V>(A, R, G, B, alpha_scale);
        // With one count, every lane takes every sample, and the sum of weights is the table's.
        smeartrace::AccumulateLanes<V, !kUniform, !kUniform>(sums, R, G, B, A, w, active);
      }
    }
  }
  if constexpr (kUniform && !kIgnoreAlpha) sums.w = V::Set1(most > 0 ? table.sum_w : 0.0f);
  out = sums;
}

// The output pixels of a group from its sums, each written where its sum of weights is positive;
// the other lanes' pixels take their input pixel.
template <class V, PixelDepth D>
SMEARTRACE_HOT_INLINE void FinishLanes(const BlurBatchArgs& a, const int32_t* x, int lanes,
                                       const smeartrace::SampleSumLanes<V>& sums) {
  using F = typename V::F;
  using I = typename V::I;
  constexpr int L = V::kLanes;
  constexpr int32_t kBytes = DepthTraits<D>::kBytesPerPixel;
  const uint32_t written = V::MaskBits(V::Gt(sums.w, V::Set1(0.0f)));
  F A, R, G, B;
  smeartrace::AverageLanes<V>(sums, !a.ignore_alpha, V::Set1(a.alpha_scale), A, R, G, B);
  alignas(64) int32_t words[4][L];
  if constexpr (D == PixelDepth::kArgbFloat) {
    V::Store(reinterpret_cast<float*>(words[0]), A);
    V::Store(reinterpret_cast<float*>(words[1]), R);
    V::Store(reinterpret_cast<float*>(words[2]), G);
    V::Store(reinterpret_cast<float*>(words[3]), B);
  } else {
    const F full_scale = V::Set1(DepthTraits<D>::kFullScale);
    const I a8 = smeartrace::ChannelLanes<V>(A, full_scale), r8 = smeartrace::ChannelLanes<V>(R, full_scale);
    const I g8 = smeartrace::ChannelLanes<V>(G, full_scale), b8 = smeartrace::ChannelLanes<V>(B, full_scale);
    if constexpr (D == PixelDepth::kArgb8) {
      V::IStore(words[0], V::IOr(V::IOr(a8, V::template ISll<8>(r8)),
                                 V::IOr(V::template ISll<16>(g8), V::template ISll<24>(b8))));
    } else {
      V::IStore(words[0], V::IOr(a8, V::template ISll<16>(r8)));
      V::IStore(words[1], V::IOr(g8, V::template ISll<16>(b8)));
    }
  }
  for (int l = 0; l < lanes; ++l) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(x[l]) * kBytes;
    if (written >> l & 1u) {
      for (int c = 0; c < kBytes / 4; ++c) std::memcpy(a.out_row + at + 4 * c, &words[c][l], 4);
    } else {
      std::memcpy(a.out_row + at, a.in_row + at, kBytes);
    }
  }
}

// SampleGroup with or without Ignore Alpha.
template <class V, PixelDepth D, Lanes kLanesAre, bool kInside>
SMEARTRACE_HOT_INLINE void Group(const BlurBatchArgs& a, const int32_t* n, const int32_t* woff, const float* scale,
                                 const float* vx, const float* vy, typename V::F lane_x,
                                 smeartrace::SampleSumLanes<V>& sums, PositionTable& table) {
  if (a.ignore_alpha) SampleGroup<V, D, kLanesAre, true, kInside>(a, n, woff, scale, vx, vy, lane_x, sums, table);
  else SampleGroup<V, D, kLanesAre, false, kInside>(a, n, woff, scale, vx, vy, lane_x, sums, table);
}

// A batch of pixels, lanes being pixels of one row, L at a time.
template <class V, PixelDepth D>
void BlurBatchBody(const BlurBatchArgs& a) {
  constexpr int L = V::kLanes;
  using F = typename V::F;
  alignas(64) int32_t x[L], n[L], woff[L];
  alignas(64) float vx[L], vy[L], scale[L];
  PositionTable table;

  for (int32_t j0 = 0; j0 < a.count; j0 += L) {
    const int lanes = a.count - j0 < L ? a.count - j0 : L;
    // A full group reads its lanes where the batch holds them; the last, partial one from copies.
    const int32_t *px = a.x + j0, *pn = a.n + j0, *pwoff = a.weight_offset + j0;
    const float *pvx = a.vx + j0, *pvy = a.vy + j0, *pscale = a.position_scale + j0;
    bool uniform;
    if (lanes == L) {
      uniform = V::AllEqual(V::ILoad(pn), V::ISet1(pn[0]));
    } else {
      uniform = true;
      for (int l = 0; l < L; ++l) {
        const bool live = l < lanes;
        const int32_t j = j0 + (live ? l : 0);  // spare lanes repeat the first pixel, with no samples
        x[l] = a.x[j];
        n[l] = live ? a.n[j] : 0;
        vx[l] = a.vx[j];
        vy[l] = a.vy[j];
        scale[l] = a.position_scale[j];
        woff[l] = a.weight_offset[j];
        uniform = uniform && n[l] == n[0];
      }
      px = x, pn = n, pwoff = woff, pvx = vx, pvy = vy, pscale = scale;
    }
    const F lane_x = V::ToF(V::ILoad(px));
    bool same_step = uniform;
    for (int l = 1; l < L && same_step; ++l) same_step = pvx[l] == pvx[0] && pvy[l] == pvy[0];
    // A group of one count whose lines stay inside the image samples without holding coordinates.
    bool inside = false;
    if (uniform && pn[0] > 0) {
      const float s = pscale[0];
      auto position = [&](int32_t i) {
        return smeartrace::SamplePositionLanes<ScalarLanes>(static_cast<float>(i) + 0.5f, s, a.position_shift);
      };
      const F first = V::Set1(position(0)), last = V::Set1(position(pn[0] - 1));
      inside = InsideLanes<V>(V::Load(pvx), first, last, lane_x, V::ISet1(a.max_x)) &&
               InsideLanes<V>(V::Load(pvy), first, last, V::Set1(static_cast<float>(a.y)), V::ISet1(a.max_y));
    }
    smeartrace::SampleSumLanes<V> sums;
    if (same_step) {
      if (inside) Group<V, D, Lanes::kSameStep, true>(a, pn, pwoff, pscale, pvx, pvy, lane_x, sums, table);
      else Group<V, D, Lanes::kSameStep, false>(a, pn, pwoff, pscale, pvx, pvy, lane_x, sums, table);
    } else if (uniform) {
      if (inside) Group<V, D, Lanes::kUniform, true>(a, pn, pwoff, pscale, pvx, pvy, lane_x, sums, table);
      else Group<V, D, Lanes::kUniform, false>(a, pn, pwoff, pscale, pvx, pvy, lane_x, sums, table);
    } else {
      Group<V, D, Lanes::kMixed, false>(a, pn, pwoff, pscale, pvx, pvy, lane_x, sums, table);
    }
    FinishLanes<V, D>(a, px, lanes, sums);
  }
}

// The blur phase's loops on lanes V.
template <class V>
constexpr BlurLoops BlurLoopsOf() {
  return BlurLoops{&PlanSpanBody<V>, &BlurBatchBody<V, PixelDepth::kArgb8>,
                   &BlurBatchBody<V, PixelDepth::kArgb16>, &BlurBatchBody<V, PixelDepth::kArgbFloat>};
}

}  // namespace
