// Eight float lanes on AVX2, for the file compiled with -mavx2 (and never -mfma). Only exact
// IEEE operations. Internal linkage only.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace {

// Lane type for the loop bodies: each static wraps AVX2 intrinsics over eight 32-bit lanes, and a
// mask is a float vector whose lanes are all ones or all zeros.
struct Avx2Lanes {
  static constexpr int kLanes = 8;
  using F = __m256;
  using I = __m256i;
  using M = __m256;

  static F Set1(float v) { return _mm256_set1_ps(v); }
  static F Load(const float* p) { return _mm256_loadu_ps(p); }
  static void Store(float* p, F v) { _mm256_storeu_ps(p, v); }
  static F Add(F a, F b) { return _mm256_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F Div(F a, F b) { return _mm256_div_ps(a, b); }
  static F Sqrt(F a) { return _mm256_sqrt_ps(a); }
  static F Ceil(F a) { return _mm256_round_ps(a, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC); }
  static F Min(F a, F b) { return _mm256_min_ps(a, b); }
  // Ordered compares are false when either operand is NaN, so a NaN value never passes Lt or Gt.
  static M Lt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
  static M Gt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
  static M Ge(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
  static M Le(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
  static M And(M a, M b) { return _mm256_and_ps(a, b); }
  static M Or(M a, M b) { return _mm256_or_ps(a, b); }
  static uint32_t MaskBits(M m) { return static_cast<uint32_t>(_mm256_movemask_ps(m)); }
  // Gives (not a) and b: AndNot(skip, active) keeps the active lanes that are not skipped.
  static M AndNot(M a, M b) { return _mm256_andnot_ps(a, b); }
  static M Not(M a) { return _mm256_xor_ps(a, _mm256_castsi256_ps(_mm256_set1_epi32(-1))); }
  // blendv takes its second operand where the mask's sign bit is set, hence b before a: lanes with
  // the mask set get a.
  static F Select(M m, F a, F b) { return _mm256_blendv_ps(b, a, m); }
  static I SelectI(M m, I a, I b) {
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(b), _mm256_castsi256_ps(a), m));
  }
  static bool Any(M m) { return _mm256_movemask_ps(m) != 0; }

  static I ISet1(int32_t v) { return _mm256_set1_epi32(v); }
  static I ILoad(const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void IStore(int32_t* p, I v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static I IAdd(I a, I b) { return _mm256_add_epi32(a, b); }
  static I IMin(I a, I b) { return _mm256_min_epi32(a, b); }
  static I IMax(I a, I b) { return _mm256_max_epi32(a, b); }
  static I IAnd(I a, int32_t b) { return _mm256_and_si256(a, _mm256_set1_epi32(b)); }
  static I IOr(I a, I b) { return _mm256_or_si256(a, b); }
  template <int S>
  static I ISrl(I a) { return _mm256_srli_epi32(a, S); }
  // Signed a < b, written as b > a because AVX2 has only a greater-than compare on integers; the
  // result is cast to a float mask for Select.
  static M ILt(I a, I b) { return _mm256_castsi256_ps(_mm256_cmpgt_epi32(b, a)); }
  static I Iota() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
  // Truncates toward zero; a value outside the int range, or NaN, gives INT_MIN.
  static I Trunc(F v) { return _mm256_cvttps_epi32(v); }

  // Gathers: 32-bit words at byte offsets from base, floats at indices.
  static constexpr bool kGathers = true;
  static I IMul(I a, I b) { return _mm256_mullo_epi32(a, b); }
  template <int S>
  static I ISll(I a) { return _mm256_slli_epi32(a, S); }
  // Scale 1 makes the offsets bytes. Every lane loads, with no mask, so each offset must point
  // into readable memory.
  static I GatherWords(const uint8_t* base, I byte_offsets) {
    return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), byte_offsets, 1);
  }
  static F Bits(I v) { return _mm256_castsi256_ps(v); }
  static int32_t First(I v) { return _mm256_cvtsi256_si32(v); }
  // cmpeq sets all four bytes of an equal lane; movemask_epi8 packs the 32 byte signs, which read
  // as -1 only when all eight lanes match.
  static bool AllEqual(I a, I b) { return _mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)) == -1; }
  // Eight pixels side by side in memory: their 32-bit words, or their words split into the
  // first and second of each pair, or their four floats each as four channel vectors.
  static I LoadWords(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void LoadWordPairs(const uint8_t* p, I& first, I& second) {
    const __m256 a = _mm256_loadu_ps(reinterpret_cast<const float*>(p));
    const __m256 b = _mm256_loadu_ps(reinterpret_cast<const float*>(p + 32));
    // Within each 128-bit half: (a0 a2 b0 b2) and (a1 a3 b1 b3); then the halves put in order.
    const __m256 even = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 odd = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    // even holds first words in 64-bit chunks of pixels 0 1, 4 5, 2 3, 6 7; taking chunks 0, 2, 1,
    // 3 puts them in pixel order 0 to 7.
    first = _mm256_permute4x64_epi64(_mm256_castps_si256(even), _MM_SHUFFLE(3, 1, 2, 0));
    second = _mm256_permute4x64_epi64(_mm256_castps_si256(odd), _MM_SHUFFLE(3, 1, 2, 0));
  }
  static void LoadQuads(const uint8_t* p, F& c0, F& c1, F& c2, F& c3) {
    const float* f = reinterpret_cast<const float*>(p);
    const __m256 r0 = _mm256_loadu_ps(f), r1 = _mm256_loadu_ps(f + 8);    // pixels 0 1, 2 3
    const __m256 r2 = _mm256_loadu_ps(f + 16), r3 = _mm256_loadu_ps(f + 24);  // pixels 4 5, 6 7
    // Pairs each 128-bit half of r0 and r1 with its match in r2 and r3, so the unpacks and
    // shuffles below, which work within halves, see pixel k in the low half and pixel k + 4 in the
    // high one.
    const __m256 t0 = _mm256_permute2f128_ps(r0, r2, 0x20);  // 0 4
    const __m256 t1 = _mm256_permute2f128_ps(r0, r2, 0x31);  // 1 5
    const __m256 t2 = _mm256_permute2f128_ps(r1, r3, 0x20);  // 2 6
    const __m256 t3 = _mm256_permute2f128_ps(r1, r3, 0x31);  // 3 7
    const __m256 lo01 = _mm256_unpacklo_ps(t0, t1), hi01 = _mm256_unpackhi_ps(t0, t1);
    const __m256 lo23 = _mm256_unpacklo_ps(t2, t3), hi23 = _mm256_unpackhi_ps(t2, t3);
    // In the low half, lo01 elements 0 and 1 are channel 0 of pixels 0 and 1, and lo23's are
    // channel 0 of pixels 2 and 3, giving channel 0 of pixels 0 to 3; the high half does pixels 4
    // to 7.
    c0 = _mm256_shuffle_ps(lo01, lo23, _MM_SHUFFLE(1, 0, 1, 0));
    c1 = _mm256_shuffle_ps(lo01, lo23, _MM_SHUFFLE(3, 2, 3, 2));
    c2 = _mm256_shuffle_ps(hi01, hi23, _MM_SHUFFLE(1, 0, 1, 0));
    c3 = _mm256_shuffle_ps(hi01, hi23, _MM_SHUFFLE(3, 2, 3, 2));
  }
  // Scale 4 turns each index into a float offset; as with GatherWords, every lane loads.
  static F GatherFloats(const float* base, I index) { return _mm256_i32gather_ps(base, index, 4); }
  static F ToF(I v) { return _mm256_cvtepi32_ps(v); }
};

}  // namespace
