// The bodies of the fast schedule's loops, written once over a lane type (one float, four SSE2
// lanes or eight AVX2 lanes) and compiled into one file per instruction set. Lanes are always
// different pixels or cells; each lane performs exactly the operations of the literal algorithm,
// in its order, so every lane width gives the same bits.
#pragma once

#include <cstdint>
#include <cstring>

#include "kernels.h"
#include "lanes_scalar.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixel words are unpacked as little-endian");

// The helpers below run once per sample or per tap: a call there would spill every vector.
#define SMEARTRACE_HOT_INLINE __attribute__((always_inline)) inline

namespace {

using smeartrace::fast::BlurBatchArgs;
using smeartrace::fast::FilterLineArgs;
using smeartrace::fast::ScanTileArgs;

// Nearest-sample scan: lanes are neighbouring pixels of one tile row, the candidates run in
// sample order with the strict comparison, so ties keep the earliest sample.
template <class V>
void ScanTileBody(const ScanTileArgs& a) {
  constexpr int L = V::kLanes;
  alignas(32) int32_t lane_index[L];
  for (int32_t ty = 0; ty < a.height; ++ty) {
    const float py = static_cast<float>(a.y0 + ty);
    int32_t* out = a.index_out + static_cast<ptrdiff_t>(ty) * a.index_stride;
    for (int32_t tx = 0; tx < a.width; tx += L) {
      const typename V::F px = V::ToF(V::IAdd(V::ISet1(a.x0 + tx), V::Iota()));
      typename V::F best = V::Set1(1e10f);
      typename V::I index = V::ISet1(0);
      for (int32_t j = 0; j < a.candidate_count; ++j) {
        const float ddy = py - a.candidate_y[j];
        const typename V::F ddy_sq = V::Set1(ddy * ddy);
        const typename V::F ddx = V::Sub(px, V::Set1(a.candidate_x[j]));
        const typename V::F d = V::Add(ddy_sq, V::Mul(ddx, ddx));
        const typename V::M closer = V::Lt(d, best);
        best = V::Select(closer, d, best);
        index = V::SelectI(closer, V::ISet1(a.candidate_index[j]), index);
      }
      V::IStore(lane_index, index);
      for (int l = 0; l < L && tx + l < a.width; ++l) out[tx + l] = lane_index[l];
    }
  }
}

// Gaussian taps for kBlocks vectors of lanes starting at cell i. Several vectors at once keep
// enough independent sums in flight to hide the latency of each addition.
template <class V, int kBlocks>
SMEARTRACE_HOT_INLINE void FilterLanes(const FilterLineArgs& a, int32_t i) {
  // The sums must live in registers: unrolled in full, or the compiler keeps them on the stack
  // and every tap waits for a store to reach the next load.
  typename V::F sum[kBlocks][3];
#pragma GCC unroll 16
  for (int b = 0; b < kBlocks; ++b)
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) sum[b][c] = V::Set1(0.0f);
  for (int32_t k = -a.radius; k <= a.radius; ++k) {
    const typename V::F w = V::Set1(a.weights[k < 0 ? -k : k]);
    const ptrdiff_t at = static_cast<ptrdiff_t>(i) + static_cast<ptrdiff_t>(k) * a.tap_stride;
#pragma GCC unroll 16
    for (int b = 0; b < kBlocks; ++b)
#pragma GCC unroll 3
      for (int c = 0; c < 3; ++c)
        sum[b][c] = V::Add(sum[b][c], V::Mul(w, V::Load(a.in[c] + at + b * V::kLanes)));
  }
  const typename V::F f = V::Set1(a.f);
#pragma GCC unroll 16
  for (int b = 0; b < kBlocks; ++b)
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) V::Store(a.out[c] + i + b * V::kLanes, V::Mul(f, sum[b][c]));
}

template <class V>
void FilterLineBody(const FilterLineArgs& a) {
  constexpr int kWide = 4;
  int32_t i = 0;
  for (; i + kWide * V::kLanes <= a.count; i += kWide * V::kLanes) FilterLanes<V, kWide>(a, i);
  if (i + 2 * V::kLanes <= a.count) {
    FilterLanes<V, 2>(a, i);
    i += 2 * V::kLanes;
  }
  for (; i + V::kLanes <= a.count; i += V::kLanes) FilterLanes<V, 1>(a, i);
  for (; i < a.count; ++i) FilterLanes<ScalarLanes, 1>(a, i);
}

// Column (or row) of the sample: trunc((step * pos + pixel) + 0.5), then held in [0, limit].
// minps gives its second operand for NaN, so a NaN sum truncates to INT_MIN and ends at 0;
// sums beyond the int range are cut to 2147483520 first and end at the limit.
template <class V>
SMEARTRACE_HOT_INLINE typename V::I SampleCoordinateLanes(typename V::F step, typename V::F pos, typename V::F pixel, typename V::I limit) {
  const typename V::F v = V::Add(V::Add(V::Mul(step, pos), pixel), V::Set1(0.5f));
  const typename V::I t = V::Trunc(V::Min(V::Set1(2147483520.0f), v));
  return V::IMax(V::IMin(t, limit), V::ISet1(0));
}

enum class Depth { k8, k16, kFloat };

// The four channels of each lane's sample pixel, as floats in channel units.
template <class V, Depth D, bool kRowUniform>
SMEARTRACE_HOT_INLINE void ReadSamples(const BlurBatchArgs& a, typename V::I col, typename V::I row, typename V::F& A,
                                       typename V::F& R, typename V::F& G, typename V::F& B) {
  using I = typename V::I;
  constexpr int L = V::kLanes;
  constexpr int32_t kBytes = D == Depth::k8 ? 4 : D == Depth::k16 ? 8 : 16;
  I word[4];
  // Most groups sample L neighbouring pixels of one row: one plain load then serves all lanes.
  const int32_t col0 = V::First(col), row0 = V::First(row);
  if ((kRowUniform || V::AllEqual(row, V::ISet1(row0))) && V::AllEqual(col, V::IAdd(V::ISet1(col0), V::Iota()))) {
    const uint8_t* px = a.rows[row0] + static_cast<ptrdiff_t>(col0) * kBytes;
    if constexpr (D == Depth::k8) {
      word[0] = V::LoadWords(px);
    } else if constexpr (D == Depth::k16) {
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
  if constexpr (D == Depth::k8) {
    A = V::ToF(V::IAnd(word[0], 0xff));
    R = V::ToF(V::IAnd(V::template ISrl<8>(word[0]), 0xff));
    G = V::ToF(V::IAnd(V::template ISrl<16>(word[0]), 0xff));
    B = V::ToF(V::template ISrl<24>(word[0]));
  } else if constexpr (D == Depth::k16) {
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

// One group of lanes through all its samples. kIgnoreAlpha: skip samples below the threshold
// instead of premultiplying.
template <class V, Depth D, Lanes kLanesAre, bool kIgnoreAlpha>
void SampleGroup(const BlurBatchArgs& a, const int32_t* n, const int32_t* woff, const float* scale, const float* vx,
                 const float* vy, typename V::F lane_x, typename V::F* sums) {
  using F = typename V::F;
  using I = typename V::I;
  constexpr int L = V::kLanes;
  constexpr bool kUniform = kLanesAre != Lanes::kMixed;
  const F y_pixel = V::Set1(static_cast<float>(a.y));
  const I max_x = V::ISet1(a.max_x), max_y = V::ISet1(a.max_y);
  const I lane_n = V::ILoad(n), lane_woff = V::ILoad(woff);
  const F lane_scale = V::Load(scale), lane_vx = V::Load(vx), lane_vy = V::Load(vy);
  int32_t most = 0;
  for (int l = 0; l < L; ++l) most = n[l] > most ? n[l] : most;
  F sum_r = V::Set1(0.0f), sum_g = sum_r, sum_b = sum_r, sum_a = sum_r, sum_w = sum_r;
  // With one count and every sample counted, every lane has the same sum of weights: kept as one
  // float, it frees a vector register for the colour sums.
  float shared_sum_w = 0.0f;

  for (int32_t i = 0; i < most; ++i) {
    const float p = static_cast<float>(i) + 0.5f;
    F pos;
    float shared_pos = 0.0f;
    if constexpr (kUniform) {
      const float s = scale[0];
      shared_pos = a.bidirectional ? s * p - 1.0f : a.not_reversed ? p * s - 1.0f : p * s;
      pos = V::Set1(shared_pos);
    } else if (a.bidirectional) {
      pos = V::Sub(V::Mul(lane_scale, V::Set1(p)), V::Set1(1.0f));
    } else if (a.not_reversed) {
      pos = V::Sub(V::Mul(V::Set1(p), lane_scale), V::Set1(1.0f));
    } else {
      pos = V::Mul(V::Set1(p), lane_scale);
    }
    const I col = SampleCoordinateLanes<V>(lane_vx, pos, lane_x, max_x);
    I row;
    if constexpr (kLanesAre == Lanes::kSameStep) {
      row = V::ISet1(SampleCoordinateLanes<ScalarLanes>(vy[0], shared_pos, static_cast<float>(a.y), a.max_y));
    } else {
      row = SampleCoordinateLanes<V>(lane_vy, pos, y_pixel, max_y);
    }

    F w = V::Set1(1.0f);
    float shared_w = 1.0f;
    typename V::M active{};
    if constexpr (!kUniform) active = V::ILt(V::ISet1(i), lane_n);
    if (a.tapered) {
      if constexpr (kUniform) {
        shared_w = a.weights[woff[0] + i];
        w = V::Set1(shared_w);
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
      sum_r = V::Select(use, V::Add(sum_r, V::Mul(R, w)), sum_r);
      sum_g = V::Select(use, V::Add(sum_g, V::Mul(G, w)), sum_g);
      sum_b = V::Select(use, V::Add(sum_b, V::Mul(B, w)), sum_b);
      sum_a = V::Select(use, V::Add(sum_a, V::Mul(A, w)), sum_a);
      sum_w = V::Select(use, V::Add(sum_w, w), sum_w);
    } else {
      const typename V::M opaque = V::Gt(A, V::Set1(0.0f));
      const F o = V::Mul(A, V::Set1(a.alpha_scale));
      R = V::Select(opaque, V::Mul(R, o), R);
      G = V::Select(opaque, V::Mul(G, o), G);
      B = V::Select(opaque, V::Mul(B, o), B);
      if constexpr (kUniform) {
        sum_r = V::Add(sum_r, V::Mul(R, w));
        sum_g = V::Add(sum_g, V::Mul(G, w));
        sum_b = V::Add(sum_b, V::Mul(B, w));
        sum_a = V::Add(sum_a, V::Mul(A, w));
        shared_sum_w += shared_w;
      } else {
        sum_r = V::Select(active, V::Add(sum_r, V::Mul(R, w)), sum_r);
        sum_g = V::Select(active, V::Add(sum_g, V::Mul(G, w)), sum_g);
        sum_b = V::Select(active, V::Add(sum_b, V::Mul(B, w)), sum_b);
        sum_a = V::Select(active, V::Add(sum_a, V::Mul(A, w)), sum_a);
        sum_w = V::Select(active, V::Add(sum_w, w), sum_w);
      }
    }
  }
  if constexpr (kUniform && !kIgnoreAlpha) sum_w = V::Set1(shared_sum_w);
  sums[0] = sum_r, sums[1] = sum_g, sums[2] = sum_b, sums[3] = sum_a, sums[4] = sum_w;
}

// Sums of a batch of pixels, lanes being pixels of one row, L at a time.
template <class V, Depth D>
void BlurBatchBody(const BlurBatchArgs& a) {
  constexpr int L = V::kLanes;
  using F = typename V::F;
  alignas(32) int32_t x[L], n[L], woff[L];
  alignas(32) float vx[L], vy[L], scale[L], out[5][L];

  for (int32_t j0 = 0; j0 < a.count; j0 += L) {
    const int lanes = a.count - j0 < L ? a.count - j0 : L;
    bool uniform = true;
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
    const F lane_x = V::ToF(V::ILoad(x));
    bool same_step = uniform;
    for (int l = 1; l < L && same_step; ++l) same_step = vx[l] == vx[0] && vy[l] == vy[0];
    F sums[5];
    if (same_step) {
      if (a.ignore_alpha) SampleGroup<V, D, Lanes::kSameStep, true>(a, n, woff, scale, vx, vy, lane_x, sums);
      else SampleGroup<V, D, Lanes::kSameStep, false>(a, n, woff, scale, vx, vy, lane_x, sums);
    } else if (uniform) {
      if (a.ignore_alpha) SampleGroup<V, D, Lanes::kUniform, true>(a, n, woff, scale, vx, vy, lane_x, sums);
      else SampleGroup<V, D, Lanes::kUniform, false>(a, n, woff, scale, vx, vy, lane_x, sums);
    } else {
      if (a.ignore_alpha) SampleGroup<V, D, Lanes::kMixed, true>(a, n, woff, scale, vx, vy, lane_x, sums);
      else SampleGroup<V, D, Lanes::kMixed, false>(a, n, woff, scale, vx, vy, lane_x, sums);
    }
    for (int c = 0; c < 5; ++c) V::Store(out[c], sums[c]);
    for (int l = 0; l < lanes; ++l)
      for (int c = 0; c < 5; ++c) a.sums[static_cast<ptrdiff_t>(j0 + l) * 5 + c] = out[c][l];
  }
}

template <class V>
constexpr smeartrace::fast::KernelSet MakeKernelSet() {
  return smeartrace::fast::KernelSet{&ScanTileBody<V>, &FilterLineBody<V>, &BlurBatchBody<V, Depth::k8>,
                                     &BlurBatchBody<V, Depth::k16>, &BlurBatchBody<V, Depth::kFloat>, V::kLanes};
}

}  // namespace
