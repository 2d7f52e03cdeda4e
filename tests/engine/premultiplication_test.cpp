// The one premultiplication rule (premultiplication.h) that the renderer's premultiplied writers
// and the OpenFX plug-in share: integers rounded from the exact product, checked against integer
// arithmetic, including the products that lie within a hair of .5 where float32 goes wrong. And
// the one hidden-colour rule that the renderer, the Python module and the bundle share.
#include <gtest/gtest.h>

#include <cmath>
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

// Colour under alpha 0: cleared, and reported when its bits were not all zero.
TEST(HiddenColour, ClearedUnderAlphaZeroAndReportedByItsBits) {
  const struct {
    const char* name;
    float in[4];
    float out[4];
    bool coloured;
  } cases[] = {
      {"colour under alpha 0", {0.0f, 0.7f, 0.4f, 0.9f}, {0.0f, 0.0f, 0.0f, 0.0f}, true},
      {"colour under alpha -0", {-0.0f, 0.0f, 0.0f, 2.0f}, {-0.0f, 0.0f, 0.0f, 0.0f}, true},
      {"a negative zero is colour", {0.0f, 0.0f, -0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, true},
      {"nothing hidden", {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, false},
      {"the least alpha keeps its colour", {1e-45f, 0.7f, -3.0f, 0.9f}, {1e-45f, 0.7f, -3.0f, 0.9f}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float argb[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
    EXPECT_EQ(ClearHiddenColour(argb), c.coloured);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(std::signbit(argb[i]), std::signbit(c.out[i])) << i;
      EXPECT_EQ(argb[i], c.out[i]) << i;
    }
  }
  uint8_t bytes[4] = {0, 0, 3, 0};
  EXPECT_TRUE(ClearHiddenColour(bytes));
  EXPECT_EQ(bytes[2], 0);
  uint16_t words[4] = {1, 9, 9, 9};
  EXPECT_FALSE(ClearHiddenColour(words));
  EXPECT_EQ(words[1], 9);
}

}  // namespace
}  // namespace smeartrace
