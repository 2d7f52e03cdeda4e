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

// Gaussian taps for the lanes starting at cell i.
template <class V>
void FilterLanes(const FilterLineArgs& a, int32_t i) {
  typename V::F sum[3] = {V::Set1(0.0f), V::Set1(0.0f), V::Set1(0.0f)};
  for (int32_t k = -a.radius; k <= a.radius; ++k) {
    const typename V::F w = V::Set1(a.weights[k < 0 ? -k : k]);
    const ptrdiff_t at = static_cast<ptrdiff_t>(i) + static_cast<ptrdiff_t>(k) * a.tap_stride;
    for (int c = 0; c < 3; ++c) sum[c] = V::Add(sum[c], V::Mul(w, V::Load(a.in[c] + at)));
  }
  const typename V::F f = V::Set1(a.f);
  for (int c = 0; c < 3; ++c) V::Store(a.out[c] + i, V::Mul(f, sum[c]));
}

template <class V>
void FilterLineBody(const FilterLineArgs& a) {
  int32_t i = 0;
  for (; i + V::kLanes <= a.count; i += V::kLanes) FilterLanes<V>(a, i);
  for (; i < a.count; ++i) FilterLanes<ScalarLanes>(a, i);
}

// Column (or row) of the sample: trunc((step * pos + pixel) + 0.5), then held in [0, limit].
// Non-positive and NaN sums give 0; sums beyond the int range give the limit.
template <class V>
typename V::I SampleCoordinateLanes(typename V::F step, typename V::F pos, typename V::F pixel, typename V::I limit) {
  const typename V::F v = V::Add(V::Add(V::Mul(step, pos), pixel), V::Set1(0.5f));
  const typename V::M positive = V::Gt(v, V::Set1(0.0f));
  const typename V::I t = V::Trunc(V::Min(v, V::Set1(2147483520.0f)));
  return V::IMin(V::SelectI(positive, t, V::ISet1(0)), limit);
}

enum class Depth { k8, k16, kFloat };

// Sums of a batch of pixels, lanes being pixels of one row. Lanes whose sample count is used up
// keep their sums unchanged.
template <class V, Depth D>
void BlurBatchBody(const BlurBatchArgs& a) {
  constexpr int L = V::kLanes;
  using F = typename V::F;
  using I = typename V::I;
  alignas(32) int32_t x[L], n[L], woff[L], sx[L], sy[L], word0[L], word1[L];
  alignas(32) float vx[L], vy[L], scale[L], w_lane[L], ch[4][L], out[5][L];
  const F y_pixel = V::Set1(static_cast<float>(a.y));
  const I max_x = V::ISet1(a.max_x), max_y = V::ISet1(a.max_y);

  for (int32_t j0 = 0; j0 < a.count; j0 += L) {
    const int lanes = a.count - j0 < L ? a.count - j0 : L;
    int32_t most = 0;
    for (int l = 0; l < L; ++l) {
      const bool live = l < lanes;
      const int32_t j = j0 + (live ? l : 0);
      x[l] = a.x[j];
      n[l] = live ? a.n[j] : 0;
      vx[l] = a.vx[j];
      vy[l] = a.vy[j];
      scale[l] = a.position_scale[j];
      woff[l] = a.weight_offset[j];
      if (n[l] > most) most = n[l];
    }
    const F lane_x = V::ToF(V::ILoad(x)), lane_vx = V::Load(vx), lane_vy = V::Load(vy), lane_scale = V::Load(scale);
    const I lane_n = V::ILoad(n);
    F sum_r = V::Set1(0.0f), sum_g = sum_r, sum_b = sum_r, sum_a = sum_r, sum_w = sum_r;

    for (int32_t i = 0; i < most; ++i) {
      const typename V::M active = V::ILt(V::ISet1(i), lane_n);
      const F p = V::Set1(static_cast<float>(i) + 0.5f);
      F pos;
      if (a.bidirectional) pos = V::Sub(V::Mul(lane_scale, p), V::Set1(1.0f));
      else if (a.not_reversed) pos = V::Sub(V::Mul(p, lane_scale), V::Set1(1.0f));
      else pos = V::Mul(p, lane_scale);
      V::IStore(sx, SampleCoordinateLanes<V>(lane_vx, pos, lane_x, max_x));
      V::IStore(sy, SampleCoordinateLanes<V>(lane_vy, pos, y_pixel, max_y));

      F w = V::Set1(1.0f);
      if (a.tapered) {
        for (int l = 0; l < L; ++l) w_lane[l] = a.weights[woff[l] + (i < n[l] ? i : 0)];
        w = V::Load(w_lane);
      }

      F A, R, G, B;
      if constexpr (D == Depth::k8) {
        for (int l = 0; l < L; ++l) std::memcpy(&word0[l], a.rows[sy[l]] + static_cast<ptrdiff_t>(sx[l]) * 4, 4);
        const I v = V::ILoad(word0);
        A = V::ToF(V::IAnd(v, 0xff));
        R = V::ToF(V::IAnd(V::template ISrl<8>(v), 0xff));
        G = V::ToF(V::IAnd(V::template ISrl<16>(v), 0xff));
        B = V::ToF(V::template ISrl<24>(v));
      } else if constexpr (D == Depth::k16) {
        for (int l = 0; l < L; ++l) {
          const uint8_t* px = a.rows[sy[l]] + static_cast<ptrdiff_t>(sx[l]) * 8;
          std::memcpy(&word0[l], px, 4);
          std::memcpy(&word1[l], px + 4, 4);
        }
        const I lo = V::ILoad(word0), hi = V::ILoad(word1);
        A = V::ToF(V::IAnd(lo, 0xffff));
        R = V::ToF(V::template ISrl<16>(lo));
        G = V::ToF(V::IAnd(hi, 0xffff));
        B = V::ToF(V::template ISrl<16>(hi));
      } else {
        for (int l = 0; l < L; ++l) {
          float px[4];
          std::memcpy(px, a.rows[sy[l]] + static_cast<ptrdiff_t>(sx[l]) * 16, 16);
          ch[0][l] = px[0], ch[1][l] = px[1], ch[2][l] = px[2], ch[3][l] = px[3];
        }
        A = V::Load(ch[0]), R = V::Load(ch[1]), G = V::Load(ch[2]), B = V::Load(ch[3]);
      }

      typename V::M use = active;
      if (a.ignore_alpha) {
        use = V::AndNot(V::Lt(A, V::Set1(a.ignore_below)), active);
      } else {
        const typename V::M opaque = V::Gt(A, V::Set1(0.0f));
        const F o = V::Mul(A, V::Set1(a.alpha_scale));
        R = V::Select(opaque, V::Mul(R, o), R);
        G = V::Select(opaque, V::Mul(G, o), G);
        B = V::Select(opaque, V::Mul(B, o), B);
      }
      sum_r = V::Select(use, V::Add(sum_r, V::Mul(R, w)), sum_r);
      sum_g = V::Select(use, V::Add(sum_g, V::Mul(G, w)), sum_g);
      sum_b = V::Select(use, V::Add(sum_b, V::Mul(B, w)), sum_b);
      sum_a = V::Select(use, V::Add(sum_a, V::Mul(A, w)), sum_a);
      sum_w = V::Select(use, V::Add(sum_w, w), sum_w);
    }

    V::Store(out[0], sum_r), V::Store(out[1], sum_g), V::Store(out[2], sum_b);
    V::Store(out[3], sum_a), V::Store(out[4], sum_w);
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
