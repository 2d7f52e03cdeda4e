// The one premultiplication rule (premultiplication.h) that the renderer's premultiplied writers
// and the OpenFX plug-in share: integers rounded from the exact product, checked against integer
// arithmetic, including the products that lie within a hair of .5 where float32 goes wrong.
#include <gtest/gtest.h>

#include <cstdint>

#include "premultiplication.h"

namespace smeartrace {
namespace {

// c × a / full, rounded to nearest, in integers. No product lies exactly on .5: full is odd, so
// 2·c·a (even) is never an odd multiple of it.
template <class T>
T ExactPremultiplied(uint64_t c, uint64_t a) {
  const uint64_t full = T(~T(0));
  return static_cast<T>((2 * c * a + full) / (2 * full));
}

TEST(Premultiplication, SixteenBitsAtAHalfBoundary) {
  // 44240 × 48595 / 65535 = 32804.498…: float32 arithmetic gives 32805.
  uint16_t argb[4] = {48595, 44240, 65535, 0};
  Premultiply(argb);
  EXPECT_EQ(argb[0], 48595);
  EXPECT_EQ(argb[1], 32804);
  EXPECT_EQ(argb[2], 48595);
  EXPECT_EQ(argb[3], 0);
}

TEST(Premultiplication, IntegersAreTheExactProductRounded) {
  for (uint32_t a = 0; a <= 255; ++a)
    for (uint32_t c = 0; c <= 255; ++c) {
      uint8_t argb[4] = {static_cast<uint8_t>(a), static_cast<uint8_t>(c), static_cast<uint8_t>(c),
                         static_cast<uint8_t>(c)};
      Premultiply(argb);
      ASSERT_EQ(argb[1], ExactPremultiplied<uint8_t>(c, a)) << c << " x " << a;
    }
  // 16 bits: a stride prime to 65535 through both channels, and every colour at a few alphas.
  for (uint32_t a = 0; a <= 65535; a += 251)
    for (uint32_t c = 0; c <= 65535; c += 257 * 3 + 1) {
      uint16_t argb[4] = {static_cast<uint16_t>(a), static_cast<uint16_t>(c), 0, 0};
      Premultiply(argb);
      ASSERT_EQ(argb[1], ExactPremultiplied<uint16_t>(c, a)) << c << " x " << a;
    }
  for (uint32_t a : {1u, 2u, 32767u, 32768u, 48595u, 65534u, 65535u})
    for (uint32_t c = 0; c <= 65535; ++c) {
      uint16_t argb[4] = {static_cast<uint16_t>(a), static_cast<uint16_t>(c), 0, 0};
      Premultiply(argb);
      ASSERT_EQ(argb[1], ExactPremultiplied<uint16_t>(c, a)) << c << " x " << a;
    }
}

}  // namespace
}  // namespace smeartrace
