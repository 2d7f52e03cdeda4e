// Correctly rounded binary32 e^x and x^y from binary64 arithmetic alone.
//
// Why: the C library's expf and powf differ between platforms (and between CPUs of one
// platform), so renders did too. These functions return the float nearest the exact real
// result (ties to even), which is one well-defined answer, computed with binary64 + - * / only,
// no fused multiply-add (the engine builds with -ffp-contract=off), no long double and no maths
// library call: gcc, clang, mingw-w64 and emscripten all produce the same bits. NaN results are
// built from bits, never by arithmetic, since WebAssembly leaves arithmetic NaN bits open.
//
// Notation: u = 2^-53 (binary64 unit roundoff); a double-double (DD) is an unevaluated sum
// hi + lo with |lo| <= ulp(hi)/2. Bounds for DD steps are the published ones for double-word
// arithmetic (Joldes, Muller, Popescu, 2017): sum of two DDs 3u^2, DD times double 1.5u^2,
// DD times DD 7u^2, each relative to the exact result of the step.
//
// Constants (engine/exact_maths_tables.inc, written by scripts/generate-exact-maths-tables.py
// from exact rationals; every value is the nearest double, pairs are DDs):
//   2^(j/32), j = 0..31, as DDs (32 x 2 doubles);
//   128 logarithm intervals: c_i (<= 29 significant bits) and -log2(c_i) as a DD (128 x 3);
//   Taylor coefficients: 7 for log2(1 + r) and 6 each for 2^f and e^r (fast path, doubles),
//   14 for ln(1 + r) and 13 for e^g (accurate path, DDs); ln 2, 1/ln 2, 32/ln 2, ln 2 / 32.
//
// Rounding test (RoundToFloat). An approximation v = hi + lo of the positive result R comes
// with a bound b >= |v - R|. The floats around hi are found from bits (subnormal spacing
// 2^-149 below 2^-126; FLT_MAX's upper neighbour is 2^128, i.e. +inf), and so the midpoint M
// between them, which is exact in binary64 (25 significant bits). d = (hi - M) + lo, where
// hi - M is exact (Sterbenz) wherever d is small. If |d| > b, R lies on the same side of M as v
// and the float on that side is the correctly rounded result; this covers subnormal results,
// the rounding to 0 below 2^-150 and the overflow to +inf at 2^128 (1 - 2^-25) alike.
//
// ExpF(x). x > 0x1.62e42ep+6 (the largest float whose e^x rounds below 2^128) gives +inf,
// x < -104 (e^-104 < 2^-150) gives +0, NaN gives the quieted NaN.
//  Fast path: k = nearest integer to x 32/ln 2, r = (x - k C1) - k C2 with C1 + C2 = ln 2 / 32,
//   C1 having 40 significant bits: k C1 is exact (|k| <= 4801 < 2^13) and x - k C1 is exact
//   (Sterbenz), so |r| <= ln2/64 (1 + 2^-38) with an error below 2^-59. e^x = 2^(k>>5) 2^(j/32)
//   e^r (j = k & 31), e^r by its degree-6 Taylor polynomial: truncation < 2^-58, evaluation
//   <= 1.03u, table u, product u; total relative error < 3.1u + 2^-58 + 2^-59 < 2^-51.2.
//   The rounding test uses 2^-50.
//  Accurate path: z = x log2(e) as a DD (error <= 2.5u^2 |z|), then Exp2Accurate: the same
//   reduction in base 2 (f = z - k/32 exact), g = f ln 2 (8u^2), e^g by its degree-12 Taylor
//   polynomial in DD Horner form (truncation < 2^-117, evaluation ~3.3u^2), times 2^(j/32)
//   (u^2 + 7u^2): < 11.4u^2 relative, plus ln2 times the error of z. Test bound:
//   (1 + |z|) 2^-99, at least 7 times the analysed error.
//  e^x is transcendental for x != 0, so it is never a midpoint; whether the accurate path always
//  decides is a finite question, answered by tests/engine/exact_maths_proof.cpp, which checks
//  all 2^32 inputs against two references (scripts/check-exact-maths.sh): every input rounds
//  correctly and none is left unresolved.
//
// PowF(x, y). Special values first (C99 Annex F, in the order of PowCore below), a negative
// base with an integer y is |x|^y with the sign of x when y is odd; y = 1 returns x. Otherwise
// x > 0 is finite, not 1, and y is finite and nonzero.
//  Logarithm: x = 2^e m with m in [0.7013, 1.4026) (float bits minus 0x3f338000, whose top
//   7 bits below the exponent pick interval i), r = m c_i - 1 exact (24 x 29 bits, Sterbenz),
//   |r| <= 2^-8. log2 x = e + T_i + log2(1 + r), T_i = -log2(c_i). Interval 76 holds 1.0 inside
//   it ([1 - 2^-9, 1 + 2^-8)) and has c = 1, T = 0: near 1 the logarithm is the series alone and
//   stays accurate relative to its own size. Elsewhere |log2(1 + r)| <= rho |log2 x| with
//   rho = 1.0019 (printed by the generator), so no cancellation amplifies errors.
//  Fast path: p = log2(1 + r) by a degree-7 Taylor polynomial (truncation 2^-59, total relative
//   error < 2^-51.3); (Ah, Al) = e + T_hi exactly (TwoSum); B = (Al + T_lo) + p; z = y Ah
//   exactly (Dekker's product with Veltkamp splitting) plus y B, renormalised. Then
//   |z_computed - y log2 x| <= |z| rho (2^-51.3 + 3.01u) + |z| 2^-89 < |z| 2^-50.3. If
//   z > 128.5 the result overflows to +inf, if z < -150.5 it rounds to 0 (the errors are far
//   below 0.5). Else 2^z as in ExpF: f = (z_hi - k/32) + z_lo (|f| <= 1/64, rounding 2^-59),
//   degree-6 polynomial for 2^f, table, product: < 2^-51.2. Total relative error
//   < 2^-51.1 + ln2 |z| 2^-50.3 < (1 + |z|) 2^-50.8; the test uses (1 + |z|) 2^-49.
//  Accurate path: ln(1 + r) by its degree-14 series in DD Horner form (truncation 2^-115,
//   < 4.6u^2), times 1/ln 2 (8u^2), plus e + T as DDs (3u^2 each, u^2 for T): |log2 x| 23.7u^2;
//   z = y log2 x (1.5u^2): error <= 25.2u^2 |z|. Then Exp2Accurate as above: total relative
//   error < 11.4u^2 + 17.5u^2 |z| < (1 + |z|) 2^-101.8; the test uses (1 + |z|) 2^-99.
//  Exact midpoints: x^y can be exactly halfway between two floats (4097^2 = 2^24 + 8193,
//   66049^1.5 = 257^3, (3 2^-75)^2 = 4.5 2^-149, 2^-150 = 0.5^150), and then no approximation
//   decides. When the accurate path is within its bound of a midpoint M, IsExactPower decides
//   x^y == M in integers: with x = a 2^s, M = b 2^t (a, b odd) and y = n / 2^k (n odd), x^y = M
//   requires a = w^(2^k), b = w^n for an integer w; w >= 3 and b < 2^25, a < 2^24 leave
//   k <= 3, n <= 15, and a = 1 (x a power of two) leaves 2^(s y) = 2^-150. An exact midpoint
//   is converted with the hardware's ties-to-even rounding.
//  What remains is a non-exact x^y within (1 + |z|) 2^-99 (relative) of a midpoint, which the
//   accurate path could not decide. Treating the bits of x^y past the float's precision as
//   random, a result falls that close to one of the midpoints with probability about
//   (1 + |z|) 2^-74.5; over the 2^60 or so pairs whose result is neither trivially 1 nor over-
//   or underflowing (|z| spread evenly over its binades, mean 1 + |z| near 2^3) that is about
//   2^-11 expected such pairs in all. None was seen: scripts/check-exact-maths.sh checks every
//   base in [0, 1] against y = 0.1, 0.5, 1, 2, 10 and 10^8 random pairs, and
//   exact_maths_proof --hard-cases went through every base in [2^-8, 1] against every
//   y = k * 0.1f (k = 1..100), where the hardest non-exact pair is 2^-56.2 from its midpoint,
//   far inside what the accurate path resolves. Such a pair would be reported as
//   Path::kUnresolved by the traced functions and rounded to the nearer side of its
//   approximation.
//
// The bounds are also measured: against 256-bit MPFR values on 2^19 samples, the largest error
// is 0.34 of the fast paths' bounds and 0.02 of the accurate paths'.
//
// Cost: the fast path decides all but about one expf input in 2^28 (9 of all 2^32 inputs
// reached the accurate path, none left unresolved) and about one powf call in a million for
// the engine's arguments, apart from exact results, which are rare there.
#include "exact_maths.h"

#include <bit>
#include <cstdint>

namespace smeartrace {
namespace {

#include "exact_maths_tables.inc"

using exact_maths_detail::Approximation;
using exact_maths_detail::Path;

constexpr double kShift = 0x1.8p52;  // (t + kShift) - kShift rounds t to an integer (|t| < 2^51)
constexpr uint32_t kPositiveInfinity = 0x7f800000u;
constexpr double kExpFastRelBound = 0x1p-50;
constexpr double kPowFastRelBound = 0x1p-49;   // times (1 + |z|)
constexpr double kAccurateRelBound = 0x1p-99;  // times (1 + |z|)

struct DD {
  double hi, lo;
};

DD Load(const double (&v)[2]) { return {v[0], v[1]}; }

// a + b = s + e exactly.
DD TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// a + b = s + e exactly when |a| >= |b| or a == 0.
DD FastTwoSum(double a, double b) {
  const double s = a + b;
  const double e = b - (s - a);
  return {s, e};
}

// a b = p + e exactly (Dekker's product, Veltkamp's splitting), for |a|, |b| < 2^995 and no
// underflow of the error term.
DD TwoProd(double a, double b) {
  constexpr double kSplit = 0x1p27 + 1.0;
  const double p = a * b;
  const double ta = kSplit * a, ah = ta - (ta - a), al = a - ah;
  const double tb = kSplit * b, bh = tb - (tb - b), bl = b - bh;
  const double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
  return {p, e};
}

DD Mul(DD a, double b) {
  const DD p = TwoProd(a.hi, b);
  return FastTwoSum(p.hi, p.lo + a.lo * b);
}

DD Mul(DD a, DD b) {
  const DD p = TwoProd(a.hi, b.hi);
  return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

DD Add(DD a, DD b) {
  const DD s = TwoSum(a.hi, b.hi);
  const DD t = TwoSum(a.lo, b.lo);
  const DD v = FastTwoSum(s.hi, s.lo + t.hi);
  return FastTwoSum(v.hi, t.lo + v.lo);
}

// 2^e for -1022 <= e <= 1023, from bits.
double Pow2(int e) { return std::bit_cast<double>(static_cast<uint64_t>(e + 1023) << 52); }

double Abs(double v) { return v < 0.0 ? -v : v; }

float FloatBits(uint32_t b) { return std::bit_cast<float>(b); }

float WithSign(float v, uint32_t sign) { return FloatBits(std::bit_cast<uint32_t>(v) | sign); }

void Trace(Path* path, Path value) {
  if (path != nullptr) *path = value;
}

struct Rounding {
  bool decided;
  float value;      // the float on the approximation's side of the midpoint
  double midpoint;  // the midpoint nearest the approximation
};

// The float nearest R, given hi + lo > 0 with |hi + lo - R| <= bound (see the top of the file).
Rounding RoundToFloat(double hi, double lo, double bound) {
  uint32_t low;  // bits of the largest float below hi
  if (hi >= 0x1p128) {
    low = kPositiveInfinity - 1;
  } else {
    const float f = static_cast<float>(hi);
    const double fd = f;
    if (fd == hi) return {true, f, 0.0};  // within bound of a float, far from any midpoint
    const uint32_t b = std::bit_cast<uint32_t>(f);
    low = fd < hi ? b : b - 1;
  }
  const uint32_t biased = low >> 23;
  const double half_ulp = Pow2(static_cast<int>(biased == 0 ? 1 : biased) - 151);
  const double mid = static_cast<double>(FloatBits(low)) + half_ulp;
  const double d = (hi - mid) + lo;
  if (d > bound) return {true, FloatBits(low + 1), mid};
  if (d < -bound) return {true, FloatBits(low), mid};
  const bool up = d > 0.0 || (d == 0.0 && (low & 1u) != 0);
  return {false, FloatBits(up ? low + 1 : low), mid};
}

// ---- e^x ---------------------------------------------------------------------------------

Approximation ExpFast(double x) {
  const double kd = (x * kInvLn2Times32 + kShift) - kShift;
  const int k = static_cast<int>(kd);
  const double r = (x - kd * kLn2Over32Hi) - kd * kLn2Over32Lo;
  double q = kExpFast[5];
  for (int n = 4; n >= 0; --n) q = kExpFast[n] + r * q;
  const double p = 1.0 + r * q;
  const double v = (kExp2Table[k & 31][0] * p) * Pow2(k >> 5);
  return {v, 0.0, v * kExpFastRelBound};
}

// 2^z for a normalised DD z with |z| <= 151, to about 2^-101 relative.
DD Exp2Accurate(DD z) {
  const double kd = (z.hi * 32.0 + kShift) - kShift;
  const int k = static_cast<int>(kd);
  const DD f = TwoSum(z.hi - kd * 0x1p-5, z.lo);
  const DD g = Mul(f, Load(kLn2));
  DD s = Load(kExpSeries[12]);
  for (int n = 11; n >= 0; --n) s = Add(Mul(s, g), Load(kExpSeries[n]));
  const DD t = Mul(Load(kExp2Table[k & 31]), s);
  const double scale = Pow2(k >> 5);
  return {t.hi * scale, t.lo * scale};
}

Approximation AccurateResult(DD z) {
  const DD v = Exp2Accurate(z);
  return {v.hi, v.lo, v.hi * ((1.0 + Abs(z.hi)) * kAccurateRelBound)};
}

Approximation ExpAccurate(double x) { return AccurateResult(Mul(Load(kInvLn2), x)); }

constexpr float kExpOverflow = 0x1.62e42ep+6f;  // largest x with e^x below the overflow boundary
constexpr float kExpUnderflow = -104.0f;        // e^-104 < 2^-150: everything below rounds to 0

template <bool kUseFastPath>
float ExpCore(float x, Path* path) {
  const uint32_t ix = std::bit_cast<uint32_t>(x);
  if ((ix & 0x7fffffffu) > kPositiveInfinity) {
    Trace(path, Path::kSpecial);
    return FloatBits(ix | 0x00400000u);
  }
  if (x > kExpOverflow) {
    Trace(path, Path::kSpecial);
    return FloatBits(kPositiveInfinity);
  }
  if (x < kExpUnderflow) {
    Trace(path, Path::kSpecial);
    return 0.0f;
  }
  const double xd = x;
  if (kUseFastPath) {
    const Approximation a = ExpFast(xd);
    const Rounding r = RoundToFloat(a.hi, a.lo, a.bound);
    if (r.decided) {
      Trace(path, Path::kFast);
      return r.value;
    }
  }
  const Approximation a = ExpAccurate(xd);
  const Rounding r = RoundToFloat(a.hi, a.lo, a.bound);
  Trace(path, r.decided ? Path::kAccurate : Path::kUnresolved);
  return r.value;
}

// ---- x^y ---------------------------------------------------------------------------------

struct LogReduced {
  double e;  // x = 2^e m
  double r;  // m c_i - 1, exact
  int i;     // interval
};

// x > 0 finite (a float widened to double, so normal even when the float is subnormal).
LogReduced ReduceLog(double x) {
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const int e1 = static_cast<int>(bits >> 52) - 1023;
  const uint32_t one_m = 0x3f800000u | static_cast<uint32_t>((bits >> 29) & 0x7fffffu);  // in [1, 2)
  const uint32_t t = one_m - kLogOffset;
  const uint32_t halve = t >> 23;  // 1 when m1 >= 1.4026: use m1 / 2 and e1 + 1
  const double m = FloatBits(one_m - (halve << 23));
  const int i = static_cast<int>((t >> 16) & 127u);
  return {static_cast<double>(e1 + static_cast<int>(halve)), m * kLogInvC[i] - 1.0, i};
}

// z = y log2 x as a normalised DD, to |z| 2^-50.3.
DD PowExponentFast(const LogReduced& l, double y) {
  double q = kLogFast[6];
  for (int n = 5; n >= 0; --n) q = kLogFast[n] + l.r * q;
  const double p = l.r * q;
  const DD a = TwoSum(l.e, kLogMinusLog2C[l.i][0]);
  const double b = (a.lo + kLogMinusLog2C[l.i][1]) + p;
  const DD yz = TwoProd(y, a.hi);
  return TwoSum(yz.hi, yz.lo + y * b);
}

Approximation Exp2Fast(DD z) {
  const double kd = (z.hi * 32.0 + kShift) - kShift;
  const int k = static_cast<int>(kd);
  const double f = (z.hi - kd * 0x1p-5) + z.lo;
  double q = kExp2Fast[5];
  for (int n = 4; n >= 0; --n) q = kExp2Fast[n] + f * q;
  const double p = 1.0 + f * q;
  const double v = (kExp2Table[k & 31][0] * p) * Pow2(k >> 5);
  return {v, 0.0, v * ((1.0 + Abs(z.hi)) * kPowFastRelBound)};
}

Approximation PowAccurate(const LogReduced& l, double y) {
  DD s = Load(kLogSeries[13]);
  for (int n = 12; n >= 0; --n) s = Add(Mul(s, l.r), Load(kLogSeries[n]));
  const DD log2_1p = Mul(Mul(s, l.r), Load(kInvLn2));
  const DD et = Add(TwoSum(l.e, kLogMinusLog2C[l.i][0]), DD{kLogMinusLog2C[l.i][1], 0.0});
  return AccurateResult(Mul(Add(et, log2_1p), y));
}

struct OddFactor {
  uint64_t odd;  // v = odd 2^exponent
  int exponent;
};

OddFactor Odd(double v) {  // v > 0, normal
  const uint64_t bits = std::bit_cast<uint64_t>(v);
  uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  int e = static_cast<int>(bits >> 52) - 1075;
  while ((m & 1u) == 0) {
    m >>= 1;
    ++e;
  }
  return {m, e};
}

// b^n, or 2^26 once it passes 2^25 (every odd factor compared below is under 2^25).
uint64_t PowCapped(uint64_t b, uint64_t n) {
  uint64_t p = 1;
  for (uint64_t k = 0; k < n; ++k) {
    p *= b;
    if (p > (uint64_t{1} << 25)) return uint64_t{1} << 26;
  }
  return p;
}

// Whether x^y == mid exactly, for x > 0, y != 0 and mid a midpoint (see the top of the file).
bool IsExactPower(double x, double y, double mid) {
  const OddFactor a = Odd(x), b = Odd(mid);
  if (a.odd == 1) return b.odd == 1 && static_cast<double>(a.exponent) * y == static_cast<double>(b.exponent);
  if (y < 0.0) return false;  // the odd factor of x^y would be a fraction
  const OddFactor n = Odd(y);
  uint64_t w = a.odd;
  int s = a.exponent;
  uint64_t power = n.odd;
  if (n.exponent < 0) {  // y = n / 2^k: a must be a 2^k-th power and 2^k must divide s
    const int k = -n.exponent;
    if (k > 3 || s % (1 << k) != 0) return false;
    const uint64_t root_degree = uint64_t{1} << k;
    uint64_t lo = 1, hi = 1u << 12;
    while (lo < hi) {
      const uint64_t m = (lo + hi + 1) / 2;
      if (PowCapped(m, root_degree) <= a.odd) {
        lo = m;
      } else {
        hi = m - 1;
      }
    }
    if (PowCapped(lo, root_degree) != a.odd) return false;
    w = lo;
    s /= 1 << k;
  } else {
    if (n.exponent > 4) return false;  // y >= 32: a^y >= 3^32 > 2^25
    power <<= n.exponent;
  }
  if (power > 15) return false;  // 3^16 > 2^25
  return PowCapped(w, power) == b.odd && static_cast<int64_t>(s) * static_cast<int64_t>(power) == b.exponent;
}

// 0: not an integer, 1: odd integer, 2: even integer; for |y| finite and nonzero, as bits.
int IntegerParity(uint32_t ay) {
  const int biased = static_cast<int>(ay >> 23);
  if (biased < 127) return 0;
  if (biased >= 151) return 2;
  const int fraction_bits = 150 - biased;
  const uint32_t m = (ay & 0x7fffffu) | 0x800000u;
  if ((m & ((1u << fraction_bits) - 1)) != 0) return 0;
  return ((m >> fraction_bits) & 1u) != 0 ? 1 : 2;
}

template <bool kUseFastPath>
float PowCore(float x, float y, Path* path) {
  const uint32_t ix = std::bit_cast<uint32_t>(x), iy = std::bit_cast<uint32_t>(y);
  const uint32_t ax = ix & 0x7fffffffu, ay = iy & 0x7fffffffu;
  const float inf = FloatBits(kPositiveInfinity);
  Trace(path, Path::kSpecial);
  if (ay == 0) return 1.0f;            // x^±0 = 1, even for NaN x
  if (ix == 0x3f800000u) return 1.0f;  // 1^y = 1, even for NaN y
  if (ax > kPositiveInfinity || ay > kPositiveInfinity) return FloatBits((ax > kPositiveInfinity ? ix : iy) | 0x00400000u);
  const bool y_negative = (iy >> 31) != 0;
  if (ay == kPositiveInfinity) {
    if (ax == 0x3f800000u) return 1.0f;  // (-1)^±inf
    return (ax > 0x3f800000u) != y_negative ? inf : 0.0f;
  }
  const int parity = IntegerParity(ay);
  const uint32_t sign = ((ix >> 31) != 0 && parity == 1) ? 0x80000000u : 0u;
  if (ax == 0) return WithSign(y_negative ? inf : 0.0f, sign);
  if (ax == kPositiveInfinity) return WithSign(y_negative ? 0.0f : inf, sign);
  if ((ix >> 31) != 0 && parity == 0) return FloatBits(0x7fc00000u);  // negative base, non-integer y
  if (iy == 0x3f800000u) return x;

  const double xd = FloatBits(ax), yd = y;
  const LogReduced l = ReduceLog(xd);
  const DD z = PowExponentFast(l, yd);
  if (z.hi > 128.5) return WithSign(inf, sign);
  if (z.hi < -150.5) return WithSign(0.0f, sign);
  if (kUseFastPath) {
    const Approximation a = Exp2Fast(z);
    const Rounding r = RoundToFloat(a.hi, a.lo, a.bound);
    if (r.decided) {
      Trace(path, Path::kFast);
      return WithSign(r.value, sign);
    }
  }
  const Approximation a = PowAccurate(l, yd);
  const Rounding r = RoundToFloat(a.hi, a.lo, a.bound);
  if (r.decided) {
    Trace(path, Path::kAccurate);
    return WithSign(r.value, sign);
  }
  if (IsExactPower(xd, yd, r.midpoint)) {
    Trace(path, Path::kExact);
    return WithSign(static_cast<float>(r.midpoint), sign);  // ties to even
  }
  Trace(path, Path::kUnresolved);
  return WithSign(r.value, sign);
}

}  // namespace

float ExpF(float x) noexcept { return ExpCore<true>(x, nullptr); }

float PowF(float x, float y) noexcept { return PowCore<true>(x, y, nullptr); }

namespace exact_maths_detail {

float ExpFTraced(float x, Path* path) noexcept { return ExpCore<true>(x, path); }
float PowFTraced(float x, float y, Path* path) noexcept { return PowCore<true>(x, y, path); }
float ExpFAccurateOnly(float x) noexcept { return ExpCore<false>(x, nullptr); }
float PowFAccurateOnly(float x, float y) noexcept { return PowCore<false>(x, y, nullptr); }

bool ExpFApproximations(float x, Approximation* fast, Approximation* accurate) noexcept {
  if (!(x >= kExpUnderflow && x <= kExpOverflow)) return false;
  *fast = ExpFast(x);
  *accurate = ExpAccurate(x);
  return true;
}

bool PowFApproximations(float x, float y, Approximation* fast, Approximation* accurate) noexcept {
  const uint32_t ax = std::bit_cast<uint32_t>(x) & 0x7fffffffu, ay = std::bit_cast<uint32_t>(y) & 0x7fffffffu;
  if (ax == 0 || ax >= kPositiveInfinity || ax == 0x3f800000u || ay == 0 || ay >= kPositiveInfinity) return false;
  const double xd = FloatBits(ax);
  const LogReduced l = ReduceLog(xd);
  const DD z = PowExponentFast(l, y);
  if (!(z.hi <= 128.5 && z.hi >= -150.5)) return false;
  *fast = Exp2Fast(z);
  *accurate = PowAccurate(l, y);
  return true;
}

}  // namespace exact_maths_detail
}  // namespace smeartrace
