// Four float lanes on SSE2, the x86-64 baseline. Only exact IEEE operations: no approximate
// reciprocal, no fused multiply-add. Internal linkage only.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace {

// Gives the same lane interface on four SSE2 lanes. Masks are float registers in which each lane
// is all ones or all zeros, so masks combine with and, or and andnot, and Select is an
// and/andnot/or blend. SSE2 has no rounding, signed 32-bit min/max or gather instructions. Ceil is
// built from a truncating conversion, and IMin and IMax from compare-and-select. Pixel-record
// loads split their fields with shuffles and a 4x4 transpose.
struct Sse2Lanes {
  static constexpr int kLanes = 4;
  using F = __m128;
  using I = __m128i;
  using M = __m128;

  static F Set1(float v) { return _mm_set1_ps(v); }
  static F Load(const float* p) { return _mm_loadu_ps(p); }
  static void Store(float* p, F v) { _mm_storeu_ps(p, v); }
  static F Add(F a, F b) { return _mm_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm_div_ps(a, b); }
  static F Sqrt(F a) { return _mm_sqrt_ps(a); }
  // SSE2 has no rounding instruction. Below 2^23 in magnitude a float may have a fraction: the
  // truncation, raised by one where it fell below, with the argument's sign kept (ceil(-0.5) is
  // -0). From 2^23 up, and for NaN, the argument is its own ceiling.
  static F Ceil(F a) {
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(INT32_MIN));
    const __m128 magnitude = _mm_andnot_ps(sign, a);
    // NaN compares false here, so it falls through to the argument itself.
    const __m128 small = _mm_cmplt_ps(magnitude, _mm_set1_ps(8388608.0f));
    // Small values fit int32, so the round trip truncates towards zero: 2.3 gives 2 and -2.7 gives
    // -2.
    __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(a));
    // Adds one only where truncation landed below the argument: 2.3 gives 3, while -2.7 stays at
    // -2.
    t = _mm_add_ps(t, _mm_and_ps(_mm_cmplt_ps(t, a), _mm_set1_ps(1.0f)));
    // For -0.5 the result so far is +0. Setting the sign bit gives -0, and negative results
    // already carry it.
    t = _mm_or_ps(t, _mm_and_ps(a, sign));
    return Select(small, t, a);
  }
  static F Min(F a, F b) { return _mm_min_ps(a, b); }
  static M Lt(F a, F b) { return _mm_cmplt_ps(a, b); }
  static M Gt(F a, F b) { return _mm_cmpgt_ps(a, b); }
  static M Ge(F a, F b) { return _mm_cmpge_ps(a, b); }
  static M Le(F a, F b) { return _mm_cmple_ps(a, b); }
  static M And(M a, M b) { return _mm_and_ps(a, b); }
  static M Or(M a, M b) { return _mm_or_ps(a, b); }
  static uint32_t MaskBits(M m) { return static_cast<uint32_t>(_mm_movemask_ps(m)); }
  static M AndNot(M a, M b) { return _mm_andnot_ps(a, b); }
  // Flips every bit, which keeps each lane all ones or all zeros.
  static M Not(M a) { return _mm_xor_ps(a, _mm_castsi128_ps(_mm_set1_epi32(-1))); }
  // Works only when each mask lane is all ones or all zeros, as every comparison here produces.
  static F Select(M m, F a, F b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
  static I SelectI(M m, I a, I b) {
    const __m128i mi = _mm_castps_si128(m);
    return _mm_or_si128(_mm_and_si128(mi, a), _mm_andnot_si128(mi, b));
  }
  static bool Any(M m) { return _mm_movemask_ps(m) != 0; }

  static I ISet1(int32_t v) { return _mm_set1_epi32(v); }
  static I ILoad(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void IStore(int32_t* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static I IAdd(I a, I b) { return _mm_add_epi32(a, b); }
  // Signed comparison selects the smaller lane.
  static I IMin(I a, I b) { return SelectI(_mm_castsi128_ps(_mm_cmplt_epi32(a, b)), a, b); }
  static I IMax(I a, I b) { return SelectI(_mm_castsi128_ps(_mm_cmpgt_epi32(a, b)), a, b); }
  static I IAnd(I a, int32_t b) { return _mm_and_si128(a, _mm_set1_epi32(b)); }
  static I IOr(I a, I b) { return _mm_or_si128(a, b); }
  template <int S>
  static I ISll(I a) { return _mm_slli_epi32(a, S); }
  template <int S>
  static I ISrl(I a) { return _mm_srli_epi32(a, S); }
  // Cast to the float mask type so the result combines with And, Or and Select.
  static M ILt(I a, I b) { return _mm_castsi128_ps(_mm_cmplt_epi32(a, b)); }
  static I Iota() { return _mm_setr_epi32(0, 1, 2, 3); }
  static I Trunc(F v) { return _mm_cvttps_epi32(v); }
  static constexpr bool kGathers = false;  // loads go lane by lane
  static F Bits(I v) { return _mm_castsi128_ps(v); }
  static int32_t First(I v) { return _mm_cvtsi128_si32(v); }
  // The byte mask covers sixteen bytes, and every byte of every lane must match.
  static bool AllEqual(I a, I b) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, b)) == 0xffff; }
  // Four pixels side by side in memory (see Avx2Lanes).
  static I LoadWords(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  // Reads 32 bytes, four word pairs. Selector (2, 0, 2, 0) takes elements 0 and 2 of a then of b,
  // giving words 0, 2, 4, 6. Selector (3, 1, 3, 1) gives the odd words.
  static void LoadWordPairs(const uint8_t* p, I& first, I& second) {
    const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(p));
    const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(p + 16));
    first = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    second = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  static void LoadQuads(const uint8_t* p, F& c0, F& c1, F& c2, F& c3) {
    const float* f = reinterpret_cast<const float*>(p);
    // Each register holds one pixel's four channels. The transpose turns ck into channel k of
    // pixels 0 to 3.
    c0 = _mm_loadu_ps(f), c1 = _mm_loadu_ps(f + 4), c2 = _mm_loadu_ps(f + 8), c3 = _mm_loadu_ps(f + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
  }
  static F ToF(I v) { return _mm_cvtepi32_ps(v); }
};

}  // namespace
