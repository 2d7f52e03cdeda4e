// One lane, as the vector wrappers: the literal pass's lane type (pixel_arithmetic.h), the vector
// loops' last cells, and the loops where there are no x86 vector instructions (WebAssembly, other
// processors).
//
// Unlike the vector lane types it is built into files compiled for different instruction sets, so
// its namespace is named after the set the file is compiled for: a function built with AVX2 or
// AVX-512 enabled can then never be linked into code that runs without them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace smeartrace {
#if defined(__AVX512F__)
inline namespace lanes_avx512 {
#elif defined(__AVX2__)
inline namespace lanes_avx2 {
#else
inline namespace lanes_baseline {
#endif

struct ScalarLanes {
  static constexpr int kLanes = 1;
  using F = float;
  using I = int32_t;
  using M = bool;

  static F Set1(float v) { return v; }
  static F Load(const float* p) { return *p; }
  static void Store(float* p, F v) { *p = v; }
  static F Add(F a, F b) { return a + b; }
  static F Sub(F a, F b) { return a - b; }
  static F Mul(F a, F b) { return a * b; }
  static F Div(F a, F b) { return a / b; }
  static F Sqrt(F a) { return std::sqrt(a); }
  static F Ceil(F a) { return std::ceil(a); }
  static F Min(F a, F b) { return a < b ? a : b; }  // b when either is NaN, as minps
  static M Lt(F a, F b) { return a < b; }
  static M Gt(F a, F b) { return a > b; }
  static M Ge(F a, F b) { return a >= b; }
  static M Le(F a, F b) { return a <= b; }
  static M And(M a, M b) { return a && b; }
  static M Or(M a, M b) { return a || b; }
  static uint32_t MaskBits(M m) { return m ? 1u : 0u; }
  static M AndNot(M a, M b) { return !a && b; }
  static M Not(M a) { return !a; }
  static F Select(M m, F a, F b) { return m ? a : b; }
  static I SelectI(M m, I a, I b) { return m ? a : b; }
  static bool Any(M m) { return m; }

  static I ISet1(int32_t v) { return v; }
  static I ILoad(const int32_t* p) { return *p; }
  static void IStore(int32_t* p, I v) { *p = v; }
  static I IAdd(I a, I b) { return a + b; }
  static I IMin(I a, I b) { return a < b ? a : b; }
  static I IMax(I a, I b) { return a > b ? a : b; }
  static I IAnd(I a, int32_t b) { return a & b; }
  static I IOr(I a, I b) { return a | b; }
  template <int S>
  static I ISll(I a) { return static_cast<int32_t>(static_cast<uint32_t>(a) << S); }
  template <int S>
  static I ISrl(I a) { return static_cast<int32_t>(static_cast<uint32_t>(a) >> S); }
  static M ILt(I a, I b) { return a < b; }
  static I Iota() { return 0; }
  static I Trunc(F v) {  // as cvttps2dq: INT_MIN for NaN and values out of range
    return v >= -2147483648.0f && v < 2147483648.0f ? static_cast<int32_t>(v) : INT32_MIN;
  }
  static constexpr bool kGathers = false;  // loads go lane by lane
  static int32_t First(I v) { return v; }
  static bool AllEqual(I a, I b) { return a == b; }
  static I LoadWords(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  static void LoadWordPairs(const uint8_t* p, I& first, I& second) {
    std::memcpy(&first, p, 4);
    std::memcpy(&second, p + 4, 4);
  }
  static void LoadQuads(const uint8_t* p, F& c0, F& c1, F& c2, F& c3) {
    std::memcpy(&c0, p, 4), std::memcpy(&c1, p + 4, 4), std::memcpy(&c2, p + 8, 4), std::memcpy(&c3, p + 12, 4);
  }
  static F ToF(I v) { return static_cast<float>(v); }
  static F Bits(I v) {
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
  }
};

}  // namespace lanes_<set>
}  // namespace smeartrace
