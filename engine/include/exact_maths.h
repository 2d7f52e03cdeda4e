// Correctly rounded single-precision exponential and power, computed the same bit for bit on
// every platform and compiler: binary64 addition, subtraction, multiplication and division only
// (never a fused multiply-add, never the C library's maths functions), so a render does not
// depend on which libm the build links. Method, error bounds and proofs: exact_maths.cpp.
#pragma once

namespace smeartrace {

// e^x rounded to the nearest float (ties to even), with C99 Annex F's special values:
// NaN -> NaN, +inf -> +inf, -inf -> +0; overflows to +inf above 0x1.62e42ep+6 and rounds
// correctly through the subnormal range down to +0.
float ExpF(float x) noexcept;

// x^y rounded to the nearest float (ties to even), with C99 Annex F's special values: x^±0 = 1
// and 1^y = 1 even for NaN, (-1)^±inf = 1, ±0 and ±inf bases by the sign and parity of y,
// a negative base with a non-integer y gives NaN, over- and underflow round correctly.
float PowF(float x, float y) noexcept;

// Inspection points for the tests and the exhaustive proof program; the engine uses the two
// functions above only.
namespace exact_maths_detail {

// Which step of the computation fixed a result.
enum class Path {
  kSpecial,     // a special value or an over/underflow decided without approximation
  kFast,        // the binary64 approximation, far enough from a rounding boundary
  kAccurate,    // the double-double approximation, far enough from a rounding boundary
  kExact,       // x^y found to be exactly the midpoint between two floats: ties to even
  kUnresolved,  // within the double-double error bound of a midpoint yet not exact (never seen)
};

float ExpFTraced(float x, Path* path) noexcept;
float PowFTraced(float x, float y, Path* path) noexcept;

// The same results with the fast path skipped, so that the accurate path is tested on its own.
float ExpFAccurateOnly(float x) noexcept;
float PowFAccurateOnly(float x, float y) noexcept;

// An unrounded approximation hi + lo of e^x or |x|^y and the bound on its absolute error that
// the rounding test assumes.
struct Approximation {
  double hi = 0.0, lo = 0.0, bound = 0.0;
};
// False when the argument is decided without approximation (special values, over/underflow).
bool ExpFApproximations(float x, Approximation* fast, Approximation* accurate) noexcept;
bool PowFApproximations(float x, float y, Approximation* fast, Approximation* accurate) noexcept;

}  // namespace exact_maths_detail
}  // namespace smeartrace
