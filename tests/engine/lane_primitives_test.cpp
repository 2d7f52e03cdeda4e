// The lane wrappers of every instruction set against literal values: SSE2's emulated ceiling at
// the signs and limits, truncation of values out of range and NaN (INT_MIN, as cvttps2dq), Min's
// answer when an operand is NaN or both are zeros (the second operand, as minps), and the pair and
// quad loads that split pixels into words and channels. A fault here shows up as the primitive and
// value that went wrong, not as a differing render. A set this processor lacks is skipped, by name.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "lane_probe.h"

namespace smeartrace::testing {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr float kLeastSubnormal = 1.4e-45f;

// Each row: input(s) and the expected result, as IEEE values (signs of zero included).
struct CeilRow {
  float in, expected;
};
constexpr CeilRow kCeil[kProbeValues] = {
    {-0.5f, -0.0f},           {0.5f, 1.0f},           {-1.5f, -1.0f},         {1.0f, 1.0f},
    {-0.0f, -0.0f},           {0.0f, 0.0f},           {8388607.5f, 8388608.0f}, {-8388607.5f, -8388607.0f},
    {8388608.0f, 8388608.0f}, {1e30f, 1e30f},         {-1e30f, -1e30f},       {kInf, kInf},
    {-kInf, -kInf},           {kNaN, kNaN},           {2.25f, 3.0f},          {-1e-7f, -0.0f},
};

struct TruncRow {
  float in;
  int32_t expected;
};
constexpr TruncRow kTrunc[kProbeValues] = {
    {1.9f, 1},           {-1.9f, -1},           {0.5f, 0},        {-0.5f, 0},
    {2147483520.0f, 2147483520},  // the largest float below 2^31
    {-2147483648.0f, kIntMin},    // -2^31 itself is in range
    {2147483648.0f, kIntMin},     {-2147483904.0f, kIntMin},  // the floats just past each end
    {3e9f, kIntMin},     {-3e9f, kIntMin},      {kInf, kIntMin},  {-kInf, kIntMin},
    {kNaN, kIntMin},     {0.0f, 0},             {-0.0f, 0},       {16777217.0f, 16777216},
};

struct MinRow {
  float a, b, expected;
};
constexpr MinRow kMin[kProbeValues] = {
    {1.0f, 2.0f, 1.0f},   {2.0f, 1.0f, 1.0f},     {kNaN, 1.0f, 1.0f},    {1.0f, kNaN, kNaN},
    {-0.0f, 0.0f, 0.0f},  {0.0f, -0.0f, -0.0f},   {-kInf, 5.0f, -kInf},  {kNaN, kNaN, kNaN},
    {3.0f, -3.0f, -3.0f}, {-3.0f, 3.0f, -3.0f},   {kInf, kNaN, kNaN},    {kNaN, -kInf, -kInf},
    {0.5f, 0.25f, 0.25f}, {7.0f, 7.0f, 7.0f},     {-kLeastSubnormal, 0.0f, -kLeastSubnormal},
    {kLeastSubnormal, 0.0f, 0.0f},
};

// Pixel p's words are 100 + 2p and 101 + 2p; its channels 10p, 10p + 1, 10p + 2, 10p + 3.
constexpr int32_t kFirstWords[kProbeValues] = {100, 102, 104, 106, 108, 110, 112, 114,
                                               116, 118, 120, 122, 124, 126, 128, 130};
constexpr int32_t kSecondWords[kProbeValues] = {101, 103, 105, 107, 109, 111, 113, 115,
                                                117, 119, 121, 123, 125, 127, 129, 131};
constexpr float kChannels[4][kProbeValues] = {
    {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150},
    {1, 11, 21, 31, 41, 51, 61, 71, 81, 91, 101, 111, 121, 131, 141, 151},
    {2, 12, 22, 32, 42, 52, 62, 72, 82, 92, 102, 112, 122, 132, 142, 152},
    {3, 13, 23, 33, 43, 53, 63, 73, 83, 93, 103, 113, 123, 133, 143, 153},
};

LaneProbeInputs Inputs() {
  LaneProbeInputs in{};
  for (int i = 0; i < kProbeValues; ++i) {
    in.ceil[i] = kCeil[i].in;
    in.trunc[i] = kTrunc[i].in;
    in.min_a[i] = kMin[i].a;
    in.min_b[i] = kMin[i].b;
    in.words[2 * i] = 100 + 2 * i;
    in.words[2 * i + 1] = 101 + 2 * i;
    for (int c = 0; c < 4; ++c) in.pixels[4 * i + c] = static_cast<float>(10 * i + c);
  }
  return in;
}

// Equal as IEEE values: the same bits, or both NaN (a NaN's payload is not promised).
bool SameFloat(float got, float expected) {
  return std::isnan(expected) ? std::isnan(got) : std::bit_cast<uint32_t>(got) == std::bit_cast<uint32_t>(expected);
}

struct InstructionSet {
  const char* name;
  void (*probe)(const LaneProbeInputs&, LaneProbeResults&);
  bool (*available)();
};

// The set's name for test names and messages, in place of the record's bytes.
void PrintTo(const InstructionSet& set, std::ostream* os) { *os << set.name; }

bool Always() { return true; }
#if defined(__x86_64__)
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }
bool HasAvx512() { return __builtin_cpu_supports("avx512f"); }
#endif

const InstructionSet kSets[] = {
    {"scalar", ProbeScalarLanes, Always},
#if defined(__x86_64__)
    {"sse2", ProbeSse2Lanes, Always},
    {"avx2", ProbeAvx2Lanes, HasAvx2},
    {"avx512", ProbeAvx512Lanes, HasAvx512},
#endif
};

class LanePrimitives : public ::testing::TestWithParam<InstructionSet> {};

TEST_P(LanePrimitives, GiveTheLiteralResults) {
  const InstructionSet& set = GetParam();
  if (!set.available()) GTEST_SKIP() << "this processor has no " << set.name << ": its lanes are not tested here";
  const LaneProbeInputs in = Inputs();
  LaneProbeResults out{};
  set.probe(in, out);
  for (int i = 0; i < kProbeValues; ++i) {
    SCOPED_TRACE("value " + std::to_string(i));
    EXPECT_PRED2(SameFloat, out.ceil[i], kCeil[i].expected) << "Ceil(" << kCeil[i].in << ")";
    EXPECT_EQ(out.trunc[i], kTrunc[i].expected) << "Trunc(" << kTrunc[i].in << ")";
    EXPECT_PRED2(SameFloat, out.min[i], kMin[i].expected) << "Min(" << kMin[i].a << ", " << kMin[i].b << ")";
    EXPECT_EQ(out.first_words[i], kFirstWords[i]) << "LoadWordPairs, first";
    EXPECT_EQ(out.second_words[i], kSecondWords[i]) << "LoadWordPairs, second";
    for (int c = 0; c < 4; ++c) EXPECT_PRED2(SameFloat, out.channels[c][i], kChannels[c][i]) << "LoadQuads, channel " << c;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryInstructionSet, LanePrimitives, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<InstructionSet>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace smeartrace::testing
