// ExpF and PowF: special values, exact and half-way powers, and samples of the whole domain
// against MPFR's correctly rounded results. The exhaustive checks are in exact_maths_proof.cpp.
#include "exact_maths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "exact_maths_reference.h"

namespace smeartrace {
namespace {

namespace reference = exact_maths_reference;
using exact_maths_detail::Approximation;
using exact_maths_detail::Path;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kMinSub = std::numeric_limits<float>::denorm_min();

// The IEEE bit pattern of v, so tests can compare results exactly and step to neighbouring floats
// by adding to it.
uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }
float FromBits(uint32_t b) { return std::bit_cast<float>(b); }
// Clearing the sign bit leaves a value above the infinity pattern exactly when the exponent is all
// ones and the mantissa is nonzero, so NaNs of either sign and any payload are caught by bits
// alone.
bool IsNan(float v) { return (Bits(v) & 0x7fffffffu) > 0x7f800000u; }
const float kNan = FromBits(0x7fc00000u);
// These NaN inputs show that a NaN argument's quiet bit, sign and payload do not matter: the
// expected value is just kNan, and SameFloat accepts any NaN for it.
const float kSignallingNan = FromBits(0x7f800001u);
const float kNegativeNan = FromBits(0xffc12345u);

// Equal as bit patterns (so +0 and -0 differ), any NaN matching any NaN.
::testing::AssertionResult SameFloat(float actual, float expected) {
  // A NaN expectation accepts a NaN of any sign or payload; otherwise bits must match, so -0
  // against +0, or a result one step off, fails.
  if (IsNan(expected) ? IsNan(actual) : Bits(actual) == Bits(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << std::hexfloat << actual << " (0x" << std::hex << Bits(actual)
                                       << "), expected " << std::hexfloat << expected << " (0x" << std::hex
                                       << Bits(expected) << ")";
}

// SplitMix64: a fixed, platform-independent sample.
struct Sampler {
  // The whole state: each test seeds it with its own constant, so every run draws the same inputs
  // on every platform.
  uint64_t s;
  uint64_t Next() {
    // The state advances by a fixed odd constant per call; the two multiply-xorshift rounds then
    // mix it into the output.
    uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // The upper half of the 64-bit output.
  uint32_t Next32() { return static_cast<uint32_t>(Next() >> 32); }
  // Bit patterns 0 through that of 1.0f, so 1.0f itself can be drawn, and every binade below 1
  // down to the subnormals gets as many draws as it has floats, rather than uniform real values.
  float UnitBase() { return FromBits(Next32() % 0x3f800001u); }  // any float in [0, 1]
};

TEST(ExpF, SpecialValuesAndLimits) {
  struct Case {
    const char* name;
    float x, expected;
  };
  const Case cases[] = {
      {"quiet NaN", kNan, kNan},
      {"signalling NaN comes back quiet", kSignallingNan, kNan},
      {"+inf", kInf, kInf},
      {"-inf", -kInf, 0.0f},
      {"+0", 0.0f, 1.0f},
      {"-0", -0.0f, 1.0f},
      {"smallest subnormal argument", kMinSub, 1.0f},
      {"2^-25 rounds down to 1 (below the midpoint 1 + 2^-24)", 0x1p-25f, 1.0f},
      {"-2^-25 rounds up to 1 (above the midpoint 1 - 2^-25)", -0x1p-25f, 1.0f},
      {"just below -2^-25 leaves 1", -0x1.000002p-25f, 0x1.fffffep-1f},
      {"2^-24 passes the midpoint above 1", 0x1p-24f, 0x1.000002p+0f},
      {"e", 1.0f, 0x1.5bf0a8p+1f},
      {"1/e", -1.0f, 0x1.78b564p-2f},
      {"largest finite result", 0x1.62e42ep+6f, 0x1.ffff08p+127f},
      {"first overflow", 0x1.62e430p+6f, kInf},
      {"float max overflows", kMax, kInf},
      {"last normal result", -0x1.5d589ep+6f, 0x1.00004cp-126f},
      {"first subnormal result", -0x1.5d58a0p+6f, 0x1.ffff98p-127f},
      {"deep subnormal", -100.0f, 0x1.bp-145f},
      {"smallest nonzero result", -0x1.9fe368p+6f, kMinSub},
      {"first result rounded to zero", -0x1.9fe36ap+6f, 0.0f},
      {"-104", -104.0f, 0.0f},
      {"lowest float", -kMax, 0.0f},
  };
  // The engine is checked on every case, the reference only on non-NaN arguments; both must match
  // the same table, so the table is checked too.
  for (const Case& c : cases) {
    EXPECT_TRUE(SameFloat(ExpF(c.x), c.expected)) << c.name;
    if (!IsNan(c.x)) {
      EXPECT_TRUE(SameFloat(reference::ExpF(c.x), c.expected)) << "reference: " << c.name;
    }
  }
}

TEST(PowF, SpecialValues) {
  struct Case {
    const char* name;
    float x, y, expected;
  };
  const Case cases[] = {
      {"x^+0 = 1 for NaN x", kNan, 0.0f, 1.0f},
      {"x^-0 = 1 for NaN x", kNan, -0.0f, 1.0f},
      {"inf^0 = 1", kInf, 0.0f, 1.0f},
      {"-3^-0 = 1", -3.0f, -0.0f, 1.0f},
      {"1^NaN = 1", 1.0f, kNan, 1.0f},
      {"1^inf = 1", 1.0f, kInf, 1.0f},
      {"1^-inf = 1", 1.0f, -kInf, 1.0f},
      {"NaN^1 = NaN", kNan, 1.0f, kNan},
      {"signalling NaN base", kSignallingNan, 2.0f, kNan},
      {"2^NaN = NaN", 2.0f, kNan, kNan},
      {"-1^NaN = NaN", -1.0f, kNegativeNan, kNan},
      {"-1^inf = 1", -1.0f, kInf, 1.0f},
      {"-1^-inf = 1", -1.0f, -kInf, 1.0f},
      {"0.5^inf = +0", 0.5f, kInf, 0.0f},
      {"-0.5^inf = +0", -0.5f, kInf, 0.0f},
      {"0.5^-inf = inf", 0.5f, -kInf, kInf},
      {"2^inf = inf", 2.0f, kInf, kInf},
      {"-2^inf = inf", -2.0f, kInf, kInf},
      {"2^-inf = +0", 2.0f, -kInf, 0.0f},
      {"largest float below 1, ^inf", 0x1.fffffep-1f, kInf, 0.0f},
      {"+0^3 = +0", 0.0f, 3.0f, 0.0f},
      {"-0^3 = -0 (odd)", -0.0f, 3.0f, -0.0f},
      {"-0^2 = +0 (even)", -0.0f, 2.0f, 0.0f},
      {"-0^0.5 = +0 (not an integer)", -0.0f, 0.5f, 0.0f},
      {"-0^inf = +0", -0.0f, kInf, 0.0f},
      {"+0^-3 = inf", 0.0f, -3.0f, kInf},
      {"-0^-3 = -inf (odd)", -0.0f, -3.0f, -kInf},
      {"-0^-2 = inf (even)", -0.0f, -2.0f, kInf},
      {"-0^-0.5 = inf", -0.0f, -0.5f, kInf},
      {"-0^-inf = inf", -0.0f, -kInf, kInf},
      {"+0^-huge even = inf", 0.0f, -kMax, kInf},
      {"inf^0.5 = inf", kInf, 0.5f, kInf},
      {"inf^-2 = +0", kInf, -2.0f, 0.0f},
      {"-inf^3 = -inf (odd)", -kInf, 3.0f, -kInf},
      {"-inf^2 = inf", -kInf, 2.0f, kInf},
      {"-inf^0.5 = inf", -kInf, 0.5f, kInf},
      {"-inf^-3 = -0 (odd)", -kInf, -3.0f, -0.0f},
      {"-inf^-2 = +0", -kInf, -2.0f, 0.0f},
      {"-inf^-0.5 = +0", -kInf, -0.5f, 0.0f},
      {"negative base, non-integer y", -2.0f, 0.5f, kNan},
      {"negative base, tiny non-integer y", -0.5f, kMinSub, kNan},
      {"negative base, odd y", -2.0f, 3.0f, -8.0f},
      {"negative base, even y", -2.0f, 2.0f, 4.0f},
      {"negative base, y = 2^24 + 2 (even)", -1.0f, 0x1.000002p+24f, 1.0f},
      {"negative base, y = 2^24 - 1 (odd)", -1.0f, 0x1.fffffep+23f, -1.0f},
      {"negative base, y = 2^23 + 1 (odd, ulp 1)", -1.0f, 0x1.000002p+23f, -1.0f},
      {"negative base, odd y overflows to -inf", -2.0f, 129.0f, -kInf},
      {"negative base, odd y underflows to -0", -2.0f, -151.0f, -0.0f},
      {"x^1 = x", -0x1.234566p-140f, 1.0f, -0x1.234566p-140f},
      {"2^128 overflows", 2.0f, 128.0f, kInf},
      {"2^127", 2.0f, 127.0f, 0x1p127f},
      {"huge y on a base near 1 overflows", 0x1.000002p+0f, kMax, kInf},
      {"huge y on a base just below 1 underflows", 0x1.fffffep-1f, kMax, 0.0f},
      {"tiny y on a huge base rounds to 1", kMax, kMinSub, 1.0f},
      {"2^-149", 2.0f, -149.0f, kMinSub},
      {"2^-150 ties to even 0", 2.0f, -150.0f, 0.0f},
      {"2^-149.5 rounds up", 2.0f, -149.5f, kMinSub},
      {"2^-151 rounds to 0", 2.0f, -151.0f, 0.0f},
      {"0.5^149 (subnormal)", 0.5f, 149.0f, kMinSub},
      {"subnormal^-1 overflows", kMinSub, -1.0f, kInf},
      {"subnormal^0.5", kMinSub, 0.5f, 0x1.6a09e6p-75f},
  };
  // Here the reference is checked on every case, NaN arguments included.
  for (const Case& c : cases) {
    EXPECT_TRUE(SameFloat(PowF(c.x, c.y), c.expected)) << c.name;
    EXPECT_TRUE(SameFloat(reference::PowF(c.x, c.y), c.expected)) << "reference: " << c.name;
  }
}

// Results exactly representable, and results exactly halfway between two floats, which must
// round to the even neighbour and which the exact-case check (not an approximation) decides.
TEST(PowF, ExactAndHalfwayResults) {
  struct Case {
    const char* name;
    float x, y, expected;
    // Marks results exactly midway between two floats, which must come from the exact-case path.
    // For example 4097^2 = 16785409 lies between the floats 16785408 and 16785410, two apart at
    // that size; ties to even picks 16785408, whose significand 8392704 is even.
    bool halfway;
  };
  const Case cases[] = {
      {"3^2", 3.0f, 2.0f, 9.0f, false},
      {"0.75^2", 0.75f, 2.0f, 0.5625f, false},
      {"9^0.5", 9.0f, 0.5f, 3.0f, false},
      {"16^0.25", 16.0f, 0.25f, 2.0f, false},
      {"0.25^1.5", 0.25f, 1.5f, 0.125f, false},
      {"6561^0.125", 6561.0f, 0.125f, 3.0f, false},
      {"2^-1", 2.0f, -1.0f, 0.5f, false},
      {"(2^-60)^2.5 = 2^-150 ties to 0", 0x1p-60f, 2.5f, 0.0f, true},
      {"4097^2 = 2^24 + 8193: ties down to even", 4097.0f, 2.0f, 16785408.0f, true},
      {"4099^2 = 16801801: ties down to even", 4099.0f, 2.0f, 16801800.0f, true},
      {"259^3 = 17373979: ties up to even", 259.0f, 3.0f, 17373980.0f, true},
      {"67081^1.5 = 259^3", 67081.0f, 1.5f, 17373980.0f, true},
      {"(4097 2^-13)^2, in the engine's range", 4097 * 0x1p-13f, 2.0f, 16785408 * 0x1p-26f, true},
      {"-4097^2", -4097.0f, 2.0f, 16785408.0f, true},
      {"66049^1.5 = 257^3", 66049.0f, 1.5f, 16974592.0f, true},
      {"-257^3", -257.0f, 3.0f, -16974592.0f, true},
      {"(841 2^-10)^2.5 = 29^5 2^-25", 841 * 0x1p-10f, 2.5f, 20511148 * 0x1p-25f, true},
      {"(121 2^-8)^3.5 = 11^7 2^-28", 121 * 0x1p-8f, 3.5f, 19487172 * 0x1p-28f, true},
      {"14641^1.75 = 11^7: ties up to even", 14641.0f, 1.75f, 19487172.0f, true},
      {"(14641 2^-16)^1.75 = 11^7 2^-28", 14641 * 0x1p-16f, 1.75f, 19487172 * 0x1p-28f, true},
      {"(6561 2^-80)^1.875 = 3^15 2^-150, subnormal: ties to even", 6561 * 0x1p-80f, 1.875f, 7174454 * kMinSub, true},
      {"(3 2^-75)^2 = 4.5 2^-149: ties to 4", 3 * 0x1p-75f, 2.0f, 4 * kMinSub, true},
      {"(3 2^-50)^3 = 13.5 2^-149: ties to 14", 3 * 0x1p-50f, 3.0f, 14 * kMinSub, true},
      {"(5 2^-50)^3 = 62.5 2^-149: ties to 62", 5 * 0x1p-50f, 3.0f, 62 * kMinSub, true},
      {"(-5 2^-50)^3", -5 * 0x1p-50f, 3.0f, -62 * kMinSub, true},
      {"0.5^150 = 2^-150: ties to 0", 0.5f, 150.0f, 0.0f, true},
      {"0.25^75 = 2^-150", 0.25f, 75.0f, 0.0f, true},
      {"(2^-100)^1.5 = 2^-150", 0x1p-100f, 1.5f, 0.0f, true},
      {"(2^-75)^2 = 2^-150", 0x1p-75f, 2.0f, 0.0f, true},
      {"(9 2^-76)^1.5 = 27 2^-114: exact", 9 * 0x1p-76f, 1.5f, 27 * 0x1p-114f, false},
  };
  for (const Case& c : cases) {
    // Starts at kSpecial, so if the traced call left path unset, a halfway case would still fail
    // the kExact check below.
    Path path = Path::kSpecial;
    EXPECT_TRUE(SameFloat(exact_maths_detail::PowFTraced(c.x, c.y, &path), c.expected)) << c.name;
    // The accurate path alone must also get every exact and halfway result right, apart from the
    // exact-case check.
    EXPECT_TRUE(SameFloat(exact_maths_detail::PowFAccurateOnly(c.x, c.y), c.expected)) << c.name;
    EXPECT_TRUE(SameFloat(reference::PowF(c.x, c.y), c.expected)) << "reference: " << c.name;
    if (c.halfway) {
      EXPECT_EQ(path, Path::kExact) << c.name;
    }
  }
}

// Near-halfway results that are not exact must not be taken for ties: one float step away from
// each exact case above, and the engine-range pairs nearest a midpoint (exact_maths_proof
// --hard-cases).
TEST(PowF, NearlyHalfwayResults) {
  struct Pair {
    uint32_t x, y;
  };
  // Each pair is the bit patterns of x and y.
  const Pair hard[] = {
#include "exact_maths_hard_cases.inc"
  };
  for (const Pair& p : hard) {
    const float x = FromBits(p.x), y = FromBits(p.y);
    EXPECT_TRUE(SameFloat(PowF(x, y), reference::PowF(x, y))) << std::hexfloat << x << " ^ " << y;
    EXPECT_TRUE(SameFloat(exact_maths_detail::PowFAccurateOnly(x, y), reference::PowF(x, y)))
        << "accurate path alone: " << std::hexfloat << x << " ^ " << y;
  }
  // Each pair is one of the halfway cases above; stepping either the base or the exponent by one
  // float gives a result close to a tie that is not one.
  const float bases[][2] = {{4097.0f, 2.0f},     {66049.0f, 1.5f},    {841 * 0x1p-10f, 2.5f},
                            {3 * 0x1p-75f, 2.0f}, {3 * 0x1p-50f, 3.0f}, {0.5f, 150.0f}};
  for (const auto& b : bases) {
    for (int side = -1; side <= 1; side += 2) {
      // All bases here are positive, so adding -1 or +1 to the bits moves to the float just below
      // or above.
      const float x = FromBits(Bits(b[0]) + side), y = b[1];
      const float y2 = FromBits(Bits(b[1]) + side);
      EXPECT_TRUE(SameFloat(PowF(x, y), reference::PowF(x, y))) << std::hexfloat << x << " ^ " << y;
      EXPECT_TRUE(SameFloat(PowF(b[0], y2), reference::PowF(b[0], y2))) << std::hexfloat << b[0] << " ^ " << y2;
    }
  }
}

TEST(ExpF, SampledWholeRangeMatchesMpfr) {
  // Every 14983rd bit pattern: about 287,000 inputs over both signs and every binade.
  int wrong = 0, accurate = 0;
  // A 64-bit counter so the loop ends past 2^32 rather than wrapping; 2^32 / 14983 is about
  // 286,660 inputs.
  for (uint64_t b = 0; b < (uint64_t{1} << 32); b += 14983) {
    const float x = FromBits(static_cast<uint32_t>(b));
    Path path;
    const float got = exact_maths_detail::ExpFTraced(x, &path);
    // Counts inputs neither the fast path nor the special-value handling settled.
    accurate += path != Path::kFast && path != Path::kSpecial;
    // Both kinds of mismatch count towards wrong, but only the first ten are reported, so one
    // broken range does not flood the log.
    if (!SameFloat(got, reference::ExpF(x)) && ++wrong <= 10)
      ADD_FAILURE() << std::hexfloat << "expf(" << x << ") = " << got << ", expected " << reference::ExpF(x);
    // The traced entry point must give the same result as the plain ExpF it is used to observe.
    if (!SameFloat(ExpF(x), got) && ++wrong <= 10) ADD_FAILURE() << "traced and plain results differ";
  }
  EXPECT_EQ(wrong, 0);
  // The fast path's bound is about 2^-50: it leaves about one input in 2^24 to the accurate path.
  EXPECT_LT(accurate, 10);
}

TEST(ExpF, SubnormalResultsMatchMpfr) {
  // x from the first input whose result is subnormal down to the last one rounding to 0, and a
  // little past it: every 16th float (about 140,000).
  int wrong = 0;
  // For negative floats a larger bit pattern is a larger magnitude, so this counts up from the
  // start of the subnormal results past the last input rounding to 0, with 64 float steps of
  // margin on each side.
  for (uint32_t b = Bits(-0x1.5d58a0p+6f) - 64; b <= Bits(-0x1.9fe36ap+6f) + 64; b += 16) {
    const float x = FromBits(b);
    if (!SameFloat(ExpF(x), reference::ExpF(x)) && ++wrong <= 10)
      ADD_FAILURE() << std::hexfloat << "expf(" << x << ") = " << ExpF(x) << ", expected " << reference::ExpF(x);
  }
  EXPECT_EQ(wrong, 0);
}

TEST(ExpF, AccuratePathAloneMatchesMpfr) {
  Sampler s{11};
  int wrong = 0;
  for (int i = 0; i < 20000; ++i) {
    // Any 32-bit pattern, so NaNs, infinities, zeros and subnormals are drawn along with ordinary
    // arguments.
    const float x = FromBits(s.Next32());
    if (!SameFloat(exact_maths_detail::ExpFAccurateOnly(x), reference::ExpF(x)) && ++wrong <= 10)
      ADD_FAILURE() << std::hexfloat << "accurate expf(" << x << ")";
  }
  EXPECT_EQ(wrong, 0);
}

TEST(PowF, EngineRangeMatchesMpfr) {
  // Bases in [0, 1] against the taper exponents k * 0.1f, k = 0..100.
  Sampler s{22};
  int wrong = 0;
  for (int k = 0; k <= 100; ++k) {
    // The product is rounded in float, so y is the float nearest k times 0.1f, not the decimal
    // tenth, matching how such exponents come out in float arithmetic.
    const float y = static_cast<float>(k) * 0.1f;
    for (int i = 0; i < 1200; ++i) {
      // Each exponent always meets the ends 0 and 1 before the sampled bases.
      const float x = i == 0 ? 0.0f : i == 1 ? 1.0f : s.UnitBase();
      if (!SameFloat(PowF(x, y), reference::PowF(x, y)) && ++wrong <= 10)
        ADD_FAILURE() << std::hexfloat << "powf(" << x << ", " << y << ") = " << PowF(x, y) << ", expected "
                      << reference::PowF(x, y);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Pairs drawn so that x^y is mostly finite and nonzero: any base, y scaled by the base's
// exponent into |y log2 x| < 160; integer y for negative bases; and any bits at all.
void RandomPair(Sampler& s, float* x, float* y) {
  // The low two bits choose the kind of pair and the high 32 bits give x, so one draw sets both.
  const uint64_t r = s.Next();
  const uint32_t kind = static_cast<uint32_t>(r & 3);
  *x = FromBits(static_cast<uint32_t>(r >> 32));
  if (kind == 3) {
    *y = FromBits(s.Next32());
    return;
  }
  // The unbiased exponent field of x: 0 for [1, 2), -127 for zeros and subnormals, 128 for
  // infinities and NaNs.
  const int e = static_cast<int>((Bits(*x) >> 23) & 0xff) - 127;
  // Exponent 0 would divide by zero, so it takes 1. For x = 8, e = 3, so |y| < 53.3 and |y log2 x|
  // < 160; within a binade log2 x runs up to e + 1, so the limit is approximate.
  const float range = 160.0f / static_cast<float>(e == 0 ? 1 : (e < 0 ? -e : e));
  // The top 24 bits times 2^-24 give [0, 1) in steps of 2^-24, then scaled to [-1, 1).
  const float unit = static_cast<float>(s.Next32() >> 8) * 0x1p-24f * 2.0f - 1.0f;  // [-1, 1)
  *y = unit * range;
  // Kind 2 truncates y towards zero to an integer; |y| is below 160 here, so the int32 cast cannot
  // overflow.
  if (kind == 2) *y = static_cast<float>(static_cast<int32_t>(*y));
}

TEST(PowF, RandomPairsMatchMpfr) {
  Sampler s{33};
  int wrong = 0;
  for (int i = 0; i < 60000; ++i) {
    float x, y;
    RandomPair(s, &x, &y);
    if (!SameFloat(PowF(x, y), reference::PowF(x, y)) && ++wrong <= 10)
      ADD_FAILURE() << std::hexfloat << "powf(" << x << ", " << y << ") = " << PowF(x, y) << ", expected "
                    << reference::PowF(x, y);
  }
  EXPECT_EQ(wrong, 0);
}

TEST(PowF, AccuratePathAloneMatchesMpfr) {
  Sampler s{44};
  int wrong = 0;
  for (int i = 0; i < 20000; ++i) {
    float x, y;
    RandomPair(s, &x, &y);
    // Half the pairs are replaced by engine-range ones, a base in [0, 1] with a tenth-step
    // exponent up to 10.
    if (i % 2 == 0) {
      x = s.UnitBase();
      y = static_cast<float>(s.Next32() % 101) * 0.1f;
    }
    if (!SameFloat(exact_maths_detail::PowFAccurateOnly(x, y), reference::PowF(x, y)) && ++wrong <= 10)
      ADD_FAILURE() << std::hexfloat << "accurate powf(" << x << ", " << y << ")";
  }
  EXPECT_EQ(wrong, 0);
}

TEST(PowF, NegativeBasesFollowParity) {
  Sampler s{55};
  for (int i = 0; i < 2000; ++i) {
    // The mask clears the sign and the lowest exponent bit, so x is never an infinity or a NaN,
    // and is never negative.
    const float x = FromBits(s.Next32() & 0x7f7fffffu);
    const float y = static_cast<float>(static_cast<int32_t>(s.Next32() % 41) - 20);
    // The remainder is -1 for odd negative y, so != 0 catches odd values of both signs.
    const bool odd = static_cast<int32_t>(y) % 2 != 0;
    const float magnitude = PowF(x, y);
    // Compared as bits, so a zero or infinite magnitude must also take the sign: for x = 0 and y =
    // -3, -0^-3 must be -inf.
    EXPECT_TRUE(SameFloat(PowF(-x, y), odd ? -magnitude : magnitude)) << std::hexfloat << -x << " ^ " << y;
  }
}

// The rounding tests are only as good as the error bounds they assume: measure the error of
// both approximations against 256-bit values on samples.
TEST(ExactMaths, ApproximationErrorsStayWithinTheirBounds) {
  Sampler s{66};
  mpfr_t exact;
  // Exact256 needs an initialised output; one 256-bit value is reused for every sample and cleared
  // after the loop.
  mpfr_init2(exact, 256);
  double worst_fast = 0.0, worst_accurate = 0.0;
  for (int i = 0; i < 6000; ++i) {
    Approximation fast, accurate;
    const bool exp_case = i % 2 == 0;
    // y stays 0 for the exp samples, which never read it.
    float x, y = 0.0f;
    if (exp_case) {
      // Computed in double, so x falls in [-104, 89) before rounding to float.
      x = static_cast<float>(-104.0 + (s.Next32() * 0x1p-32) * 193.0);
      // Samples the approximation function declines, where it returns false, are skipped and not
      // measured.
      if (!exact_maths_detail::ExpFApproximations(x, &fast, &accurate)) continue;
      reference::Exact256(exact, x, nullptr);
    } else {
      RandomPair(s, &x, &y);
      // Among the odd iterations, those with i % 4 == 1 get an engine-range pair instead of a
      // random one.
      if (i % 4 == 1) {
        x = s.UnitBase();
        y = static_cast<float>(s.Next32() % 101) * 0.1f;
      }
      if (!exact_maths_detail::PowFApproximations(x, y, &fast, &accurate)) continue;
      // Exact256 takes |x| to the y, so a negative base is measured against the magnitude of its
      // power.
      reference::Exact256(exact, x, &y);
    }
    // A ratio below 1 means the true error is inside the bound the approximation claims;
    // ErrorOverBound rounds that ratio up, so a sample right at its bound is not reported as
    // inside it.
    worst_fast = std::max(worst_fast, reference::ErrorOverBound(fast.hi, fast.lo, fast.bound, exact));
    worst_accurate = std::max(worst_accurate, reference::ErrorOverBound(accurate.hi, accurate.lo, accurate.bound, exact));
  }
  mpfr_clear(exact);
  // Every measured sample must stay strictly inside its bound, for both the fast and the accurate
  // approximation.
  EXPECT_LT(worst_fast, 1.0);
  EXPECT_LT(worst_accurate, 1.0);
}

}  // namespace
}  // namespace smeartrace
