// MPFR references for ExpF and PowF: correctly rounded floats (binary32's exponent range and
// subnormals emulated) and 256-bit values for measuring errors and distances.
#pragma once

#include <mpfr.h>

namespace smeartrace::exact_maths_reference {

// Narrows MPFR's exponent range to binary32's for the current thread while in scope.
class FloatRange {
 public:
  FloatRange() {
    mpfr_set_emin(-148);
    mpfr_set_emax(128);
  }
  ~FloatRange() {
    mpfr_set_emin(mpfr_get_emin_min());
    mpfr_set_emax(mpfr_get_emax_max());
  }
  FloatRange(const FloatRange&) = delete;
  FloatRange& operator=(const FloatRange&) = delete;
};

// e^x rounded to the nearest float, ties to even.
inline float ExpF(float x) {
  FloatRange range;
  mpfr_t a, r;
  mpfr_inits2(24, a, r, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_flt(a, x, MPFR_RNDN);
  const int t = mpfr_exp(r, a, MPFR_RNDN);
  mpfr_subnormalize(r, t, MPFR_RNDN);
  const float v = mpfr_get_flt(r, MPFR_RNDN);
  mpfr_clears(a, r, static_cast<mpfr_ptr>(nullptr));
  return v;
}

// x^y rounded to the nearest float, ties to even (MPFR follows C99 Annex F's special values).
inline float PowF(float x, float y) {
  FloatRange range;
  mpfr_t a, b, r;
  mpfr_inits2(24, a, b, r, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_flt(a, x, MPFR_RNDN);
  mpfr_set_flt(b, y, MPFR_RNDN);
  const int t = mpfr_pow(r, a, b, MPFR_RNDN);
  mpfr_subnormalize(r, t, MPFR_RNDN);
  const float v = mpfr_get_flt(r, MPFR_RNDN);
  mpfr_clears(a, b, r, static_cast<mpfr_ptr>(nullptr));
  return v;
}

// e^x (y == nullptr) or |x|^y to 256 bits into out (initialised by the caller, full range).
inline void Exact256(mpfr_t out, float x, const float* y) {
  mpfr_t a, b;
  mpfr_inits2(256, a, b, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_flt(a, x, MPFR_RNDN);
  if (y == nullptr) {
    mpfr_exp(out, a, MPFR_RNDN);
  } else {
    mpfr_abs(a, a, MPFR_RNDN);
    mpfr_set_flt(b, *y, MPFR_RNDN);
    mpfr_pow(out, a, b, MPFR_RNDN);
  }
  mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
}

// |hi + lo - exact| / bound.
inline double ErrorOverBound(double hi, double lo, double bound, const mpfr_t exact) {
  mpfr_t d;
  mpfr_init2(d, 256);
  mpfr_set_d(d, hi, MPFR_RNDN);
  mpfr_add_d(d, d, lo, MPFR_RNDN);
  mpfr_sub(d, d, exact, MPFR_RNDN);
  mpfr_abs(d, d, MPFR_RNDN);
  mpfr_div_d(d, d, bound, MPFR_RNDN);
  const double v = mpfr_get_d(d, MPFR_RNDU);
  mpfr_clear(d);
  return v;
}

}  // namespace smeartrace::exact_maths_reference
