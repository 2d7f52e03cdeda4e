// Sixteen float lanes on AVX-512 (foundation instructions only), for the file compiled with
// -mavx512f. Only exact IEEE operations; comparisons give mask registers. Internal linkage only.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace {

// Wraps AVX-512 foundation intrinsics as static functions over sixteen float lanes, sixteen 32-bit
// integer lanes and a 16-bit mask, so a lane-generic loop body can be built on sixteen lanes.
// Comparisons set one mask bit per lane, and the mask operations act on those bits directly.
// Select and SelectI take a lane from their first value where its bit is set. Beyond per-lane
// arithmetic it offers byte-offset and float-index gathers, and loads that split packed pixel
// records into one register per field: word pairs into two, four-float pixels into four.
struct Avx512Lanes {
  static constexpr int kLanes = 16;
  using F = __m512;
  using I = __m512i;
  using M = __mmask16;

  static F Set1(float v) { return _mm512_set1_ps(v); }
  static F Load(const float* p) { return _mm512_loadu_ps(p); }
  static void Store(float* p, F v) { _mm512_storeu_ps(p, v); }
  static F Add(F a, F b) { return _mm512_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm512_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm512_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm512_div_ps(a, b); }
  static F Sqrt(F a) { return _mm512_sqrt_ps(a); }
  // The low bits pick rounding towards plus infinity and a zero scale rounds to whole numbers;
  // NO_EXC suppresses the inexact flag. For example 2.1 gives 3 and -0.5 gives -0.
  static F Ceil(F a) { return _mm512_roundscale_ps(a, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC); }
  // Like minps: the second operand where either is NaN.
  static F Min(F a, F b) { return _mm512_min_ps(a, b); }
  // Ordered quiet predicates: a NaN in either operand clears that lane's bit, so Lt and Ge are not
  // complements when NaN is present.
  static M Lt(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
  static M Gt(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
  static M Ge(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
  static M Le(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
  static M And(M a, M b) { return static_cast<M>(a & b); }
  static M Or(M a, M b) { return static_cast<M>(a | b); }
  static uint32_t MaskBits(M m) { return m; }
  // The first operand is the one inverted, as in andnps: a = 0b0011 and b = 0b0101 give 0b0100.
  static M AndNot(M a, M b) { return static_cast<M>(~a & b); }
  static M Not(M a) { return static_cast<M>(~a); }
  // The blend takes its second operand where a bit is set, so a and b are swapped to keep Select's
  // order.
  static F Select(M m, F a, F b) { return _mm512_mask_blend_ps(m, b, a); }
  static I SelectI(M m, I a, I b) { return _mm512_mask_blend_epi32(m, b, a); }
  static bool Any(M m) { return m != 0; }

  static I ISet1(int32_t v) { return _mm512_set1_epi32(v); }
  static I ILoad(const int32_t* p) { return _mm512_loadu_si512(p); }
  static void IStore(int32_t* p, I v) { _mm512_storeu_si512(p, v); }
  static I IAdd(I a, I b) { return _mm512_add_epi32(a, b); }
  static I IMin(I a, I b) { return _mm512_min_epi32(a, b); }
  static I IMax(I a, I b) { return _mm512_max_epi32(a, b); }
  static I IAnd(I a, int32_t b) { return _mm512_and_si512(a, _mm512_set1_epi32(b)); }
  static I IOr(I a, I b) { return _mm512_or_si512(a, b); }
  template <int S>
  static I ISrl(I a) { return _mm512_srli_epi32(a, S); }
  static M ILt(I a, I b) { return _mm512_cmplt_epi32_mask(a, b); }
  // Lane i holds i, so adding a base index gives sixteen consecutive positions.
  static I Iota() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
  // Out-of-range values and NaN give INT_MIN, as cvttps2dq does on narrower vectors.
  static I Trunc(F v) { return _mm512_cvttps_epi32(v); }

  static constexpr bool kGathers = true;
  static I IMul(I a, I b) { return _mm512_mullo_epi32(a, b); }
  template <int S>
  static I ISll(I a) { return _mm512_slli_epi32(a, S); }
  // Scale 1 makes each offset a byte count: lane i reads four unaligned bytes at base plus offset
  // i.
  static I GatherWords(const uint8_t* base, I byte_offsets) { return _mm512_i32gather_epi32(byte_offsets, base, 1); }
  static F Bits(I v) { return _mm512_castsi512_ps(v); }
  static int32_t First(I v) { return _mm_cvtsi128_si32(_mm512_castsi512_si128(v)); }
  static bool AllEqual(I a, I b) { return _mm512_cmpeq_epi32_mask(a, b) == 0xffff; }
  // Sixteen pixels side by side in memory (see Avx2Lanes).
  static I LoadWords(const uint8_t* p) { return _mm512_loadu_si512(p); }
  // Reads 128 bytes, sixteen pairs of 32-bit words. first gets the even words and second the odd.
  // Indices 0 to 15 select from a and 16 to 31 from b, so pair 9, at words 18 and 19, comes from
  // b's elements 2 and 3.
  static void LoadWordPairs(const uint8_t* p, I& first, I& second) {
    const I a = _mm512_loadu_si512(p), b = _mm512_loadu_si512(p + 64);
    const I even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    first = _mm512_permutex2var_epi32(a, even, b);
    second = _mm512_permutex2var_epi32(a, _mm512_add_epi32(even, _mm512_set1_epi32(1)), b);
  }
  // Reads 256 bytes, sixteen pixels of four floats each, and returns channel k of every pixel in
  // ck, with pixel order kept.
  static void LoadQuads(const uint8_t* p, F& c0, F& c1, F& c2, F& c3) {
    const float* f = reinterpret_cast<const float*>(p);
    const F r0 = _mm512_loadu_ps(f), r1 = _mm512_loadu_ps(f + 16);       // pixels 0-3, 4-7
    const F r2 = _mm512_loadu_ps(f + 32), r3 = _mm512_loadu_ps(f + 48);  // pixels 8-11, 12-15
    // Channels 0 and 1 (or 2 and 3) of eight pixels: element 4p + c of the pair of registers.
    const I c01 = _mm512_setr_epi32(0, 4, 8, 12, 16, 20, 24, 28, 1, 5, 9, 13, 17, 21, 25, 29);
    const I c23 = _mm512_add_epi32(c01, _mm512_set1_epi32(2));
    // lo01 takes pixels 0 to 7 from r0 and r1, and hi01 takes pixels 8 to 15. Channel 1 of pixel 5
    // is index 21, which is element 5 of r1.
    const F lo01 = _mm512_permutex2var_ps(r0, c01, r1), hi01 = _mm512_permutex2var_ps(r2, c01, r3);
    const F lo23 = _mm512_permutex2var_ps(r0, c23, r1), hi23 = _mm512_permutex2var_ps(r2, c23, r3);
    // The low 256 bits of each pair hold the first channel, the high 256 the second.
    c0 = _mm512_shuffle_f32x4(lo01, hi01, _MM_SHUFFLE(1, 0, 1, 0));
    // Block selector (1, 0, 1, 0) takes the two low 128-bit blocks of each source, and (3, 2, 3,
    // 2) the two high ones. Channel c therefore holds pixels 0 to 7 followed by pixels 8 to 15.
    c1 = _mm512_shuffle_f32x4(lo01, hi01, _MM_SHUFFLE(3, 2, 3, 2));
    c2 = _mm512_shuffle_f32x4(lo23, hi23, _MM_SHUFFLE(1, 0, 1, 0));
    c3 = _mm512_shuffle_f32x4(lo23, hi23, _MM_SHUFFLE(3, 2, 3, 2));
  }
  // Scale 4 makes the index a float count, not a byte count.
  static F GatherFloats(const float* base, I index) { return _mm512_i32gather_ps(index, base, 4); }
  // Exact up to 2^24 in magnitude. Larger values round in the current rounding mode.
  static F ToF(I v) { return _mm512_cvtepi32_ps(v); }
};

}  // namespace
