// Exhaustive and large-sample checks of ExpF and PowF (engine/exact_maths.h), and the hashes
// that compare their results across platforms. Not a unit test: scripts/check-exact-maths.sh
// builds and runs it (a few minutes on two cores).
//
//   exact_maths_proof              every check below, then the hashes
//   exact_maths_proof --hash-only  the hashes alone (the only mode of builds without references)
//   exact_maths_proof --hard-cases search all bases in [2^-8, 1] against y = k * 0.1f,
//                                  k = 1..100, for results near a rounding boundary; print them
//   --threads N                    worker threads (default: all cores)
//
// Checks (with SMEARTRACE_PROOF_REFERENCES, the native build):
//  - ExpF on all 2^32 inputs. Reference A: the C library's binary64 exp (error about 1 ulp),
//    rounded to float when it lies more than 2^-44 (relative) from a float midpoint, MPFR's
//    correctly rounded result otherwise. Reference B: llvm-libc's correctly rounded expf, when
//    linked (SMEARTRACE_PROOF_LLVMLIBC_NS). Any disagreement is settled by MPFR; a result that
//    differs from MPFR fails the run. NaN and |x| >= 128 (e^x beyond 2^184 or below 2^-184)
//    are compared with their known results.
//  - PowF: 10^8 seeded random pairs; every float base in [0, 1] against y = 0.1, 0.5, 1, 2, 10;
//    2^21 random bases in [0, 1] against each y = k * 0.1f, k = 1..100; the hard-case list
//    (exact_maths_hard_cases.inc); with the same two references (binary64 pow for A). The
//    every-base sweeps use reference B alone when it is linked, and MPFR for every result the
//    accurate path or the exact-case check decided. Results past the float range by a wide
//    margin (|y log2 x| > 130) are compared with +-0 or +-inf.
//  - The error bounds the rounding tests assume: on samples, |approximation - exact| / bound
//    measured against MPFR at 256 bits must stay below 1 for both paths.
// Hashes (every build): 64-bit FNV-1a over the little-endian bytes of the result bits, ExpF for
// all inputs 0..2^32-1 in order, PowF for 2^24 pairs drawn from a fixed LCG.
#include "exact_maths.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef SMEARTRACE_PROOF_REFERENCES
#include <cmath>

#include "exact_maths_reference.h"
#endif

#ifdef SMEARTRACE_PROOF_LLVMLIBC_NS
namespace SMEARTRACE_PROOF_LLVMLIBC_NS {
float expf(float x);
float powf(float x, float y);
}  // namespace SMEARTRACE_PROOF_LLVMLIBC_NS
#endif

namespace {

using smeartrace::ExpF;
using smeartrace::PowF;
using smeartrace::exact_maths_detail::Approximation;
using smeartrace::exact_maths_detail::Path;

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }
float FromBits(uint32_t b) { return std::bit_cast<float>(b); }
bool IsNan(float v) { return (Bits(v) & 0x7fffffffu) > 0x7f800000u; }
// Same float, any NaN matching any NaN.
[[maybe_unused]] bool Same(float a, float b) { return IsNan(a) ? IsNan(b) : Bits(a) == Bits(b); }

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

unsigned g_threads = 1;

// Runs body(worker) on g_threads threads (inline when there is one).
[[maybe_unused]] void RunWorkers(const std::function<void(unsigned)>& body) {
#ifdef __EMSCRIPTEN__
  body(0);
#else
  if (g_threads <= 1) {
    body(0);
    return;
  }
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < g_threads; ++t) pool.emplace_back(body, t);
  for (std::thread& t : pool) t.join();
#endif
}

struct Fnv1a {
  uint64_t h = 0xcbf29ce484222325ull;
  void Add(uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= (v >> (8 * i)) & 0xffu;
      h *= 0x100000001b3ull;
    }
  }
};

// The fixed pair sample of the PowF hash: a quarter each of engine-like pairs (bases in [0, 1],
// y = k * 0.1f), positive bases with moderate y, any bits at all, and integer y.
struct PairSource {
  uint64_t state;
  explicit PairSource(uint64_t seed) : state(seed) {}
  uint32_t Next32() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(state >> 32);
  }
  void Next(float* x, float* y) {
    const uint32_t kind = Next32() >> 30;
    const uint32_t a = Next32(), b = Next32();
    switch (kind) {
      case 0:
        *x = FromBits(a % 0x3f800001u);
        *y = static_cast<float>(b % 101u) * 0.1f;
        break;
      case 1:
        *x = FromBits(a % 0x7f800000u);
        *y = FromBits((b & 0x807fffffu) | ((117u + (b >> 23) % 19u) << 23));  // |y| in [2^-10, 2^9)
        break;
      case 2:
        *x = FromBits(a);
        *y = FromBits(b);
        break;
      default:
        *x = FromBits(a);
        *y = static_cast<float>(static_cast<int32_t>(b % 81u) - 40);
        break;
    }
  }
};

// ---- hashes ------------------------------------------------------------------------------

// ExpF over all 2^32 inputs, in chunks: workers fill one set of buffers while this thread hashes
// the previous set, so the hash (sequential by nature) overlaps the evaluation.
constexpr uint32_t kChunkBits = 22;
constexpr uint64_t kChunks = (uint64_t{1} << 32) >> kChunkBits;

uint64_t ExpHashAndVisit(const std::function<void(unsigned, uint64_t, const float*)>& visit) {
  const size_t chunk = size_t{1} << kChunkBits;
  const unsigned lanes = std::max(1u, g_threads);
  std::vector<std::vector<float>> buffers(2 * lanes, std::vector<float>(chunk));
  Fnv1a hash;
  auto compute = [&](uint64_t round, unsigned lane) {
    const uint64_t c = round * lanes + lane;
    if (c >= kChunks) return;
    float* out = buffers[(round % 2) * lanes + lane].data();
    const uint64_t base = c << kChunkBits;
    for (size_t i = 0; i < chunk; ++i) out[i] = ExpF(FromBits(static_cast<uint32_t>(base + i)));
    if (visit) visit(lane, base, out);
  };
  auto consume = [&](uint64_t round) {
    for (unsigned lane = 0; lane < lanes; ++lane) {
      if (round * lanes + lane >= kChunks) return;
      for (float v : buffers[(round % 2) * lanes + lane]) hash.Add(Bits(v));
    }
  };
  const uint64_t rounds = (kChunks + lanes - 1) / lanes;
  for (uint64_t round = 0; round <= rounds; ++round) {
#ifdef __EMSCRIPTEN__
    if (round < rounds) compute(round, 0);
    if (round > 0) consume(round - 1);
#else
    std::vector<std::thread> pool;
    if (round < rounds && lanes > 1) {
      for (unsigned lane = 0; lane < lanes; ++lane) pool.emplace_back(compute, round, lane);
    } else if (round < rounds) {
      compute(round, 0);
    }
    if (round > 0) consume(round - 1);
    for (std::thread& t : pool) t.join();
#endif
  }
  return hash.h;
}

uint64_t PowHash() {
  PairSource source(0x5eed0f9a11ce5ull);
  Fnv1a hash;
  for (uint32_t i = 0; i < (1u << 24); ++i) {
    float x, y;
    source.Next(&x, &y);
    hash.Add(Bits(PowF(x, y)));
  }
  return hash.h;
}

#ifdef SMEARTRACE_PROOF_REFERENCES

// ---- references --------------------------------------------------------------------------

namespace exact_maths_reference = smeartrace::exact_maths_reference;
using exact_maths_reference::Exact256;
float MpfrExpF(float x) { return exact_maths_reference::ExpF(x); }
float MpfrPowF(float x, float y) { return exact_maths_reference::PowF(x, y); }
void Mpfr256(mpfr_t out, float x, const float* y) { Exact256(out, x, y); }

// Whether binary64 v lies within 2^-44 (relative) of a float midpoint, or is past FLT_MAX.
// Only decides when reference A asks MPFR; a wrong answer here shows as a disagreement below.
bool NearMidpoint(double v) {
  v = std::fabs(v);
  if (v >= 0x1p128) return false;  // 2^-25 or more past the last midpoint, 2^128 - 2^103
  const int e = static_cast<int>(std::bit_cast<uint64_t>(v) >> 52) - 1023;  // v in [2^e, 2^(e+1))
  const int ulp_exponent = std::max(e, -126) - 23;
  const double scaled = v * std::bit_cast<double>(static_cast<uint64_t>(1023 - ulp_exponent) << 52);  // v / ulp
  const double frac = scaled - static_cast<double>(static_cast<int64_t>(scaled));
  const double off = frac - 0.5;
  return (off < 0 ? -off : off) < 0x1p-44 * scaled;
}

// Bits of the exact result's distance to the nearest float midpoint: -log2(|R - M| / R).
double MpfrMidpointBits(float x, const float* y) {
  mpfr_t v, f, d;
  mpfr_inits2(256, v, f, d, static_cast<mpfr_ptr>(nullptr));
  Mpfr256(v, x, y);
  double bits = 0.0;
  if (mpfr_regular_p(v) && mpfr_cmp_d(v, 0x1p128) < 0) {
    const float low = mpfr_get_flt(v, MPFR_RNDD);
    int e;
    std::frexp(static_cast<double>(low == 0.0f ? 0x1p-149f : low), &e);
    const double ulp = std::ldexp(1.0, std::max(e - 1, -126) - 23);
    mpfr_set_d(f, static_cast<double>(low) + ulp / 2, MPFR_RNDN);
    mpfr_sub(d, v, f, MPFR_RNDN);
    mpfr_div(d, d, v, MPFR_RNDN);
    mpfr_abs(d, d, MPFR_RNDN);
    bits = mpfr_zero_p(d) ? 999.0 : -std::log2(mpfr_get_d(d, MPFR_RNDN));
  }
  mpfr_clears(v, f, d, static_cast<mpfr_ptr>(nullptr));
  return bits;
}

struct Hard {
  double bits;
  float x, y;
};

struct Tally {
  uint64_t checked = 0, failures = 0, mpfr_calls = 0, disagree_a = 0, disagree_b = 0;
  uint64_t paths[5] = {};
  std::vector<std::string> notes;
  std::vector<Hard> hardest;  // the five results nearest a midpoint among those measured
  void Note(Hard h) {
    hardest.push_back(h);
    std::sort(hardest.begin(), hardest.end(), [](const Hard& a, const Hard& b) { return a.bits > b.bits; });
    if (hardest.size() > 5) hardest.pop_back();
  }
  void Merge(const Tally& o) {
    checked += o.checked;
    failures += o.failures;
    mpfr_calls += o.mpfr_calls;
    disagree_a += o.disagree_a;
    disagree_b += o.disagree_b;
    for (int i = 0; i < 5; ++i) paths[i] += o.paths[i];
    for (const std::string& n : o.notes)
      if (notes.size() < 40) notes.push_back(n);
    for (const Hard& h : o.hardest) Note(h);
  }
};

__attribute__((format(printf, 1, 2))) std::string Format(const char* fmt, ...) {
  char buf[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

#ifdef SMEARTRACE_PROOF_LLVMLIBC_NS
constexpr bool kHaveReferenceB = true;
#else
constexpr bool kHaveReferenceB = false;
#endif

// One ExpF result against both references.
void CheckExp(float x, float ours, Path path, Tally& t) {
  ++t.checked;
  ++t.paths[static_cast<int>(path)];
  if (path == Path::kAccurate || path == Path::kUnresolved)
    t.notes.push_back(Format("expf accurate path: x = %a (%.9g), result %.1f bits from a midpoint", x, x,
                             MpfrMidpointBits(x, nullptr)));
  // NaN, and |x| >= 128 where e^x is beyond 2^184 or below 2^-184: the result is known.
  if (IsNan(x) || std::fabs(x) >= 128.0f) {
    if (Same(ours, IsNan(x) ? x : x > 0.0f ? FromBits(0x7f800000u) : 0.0f)) return;
    ++t.failures;
    t.notes.push_back(Format("FAIL expf(%a) = %a", x, ours));
    return;
  }
  const double binary64 = std::exp(static_cast<double>(x));
  float a = static_cast<float>(binary64);
  if (NearMidpoint(binary64)) {
    ++t.mpfr_calls;
    a = MpfrExpF(x);
    t.Note({MpfrMidpointBits(x, nullptr), x, 0.0f});
  }
  bool agree_b = true;
#ifdef SMEARTRACE_PROOF_LLVMLIBC_NS
  agree_b = Same(ours, SMEARTRACE_PROOF_LLVMLIBC_NS::expf(x));
#endif
  if (Same(ours, a) && agree_b) return;
  const float m = MpfrExpF(x);
  ++t.mpfr_calls;
  if (!Same(a, m)) ++t.disagree_a;
  if (!agree_b) ++t.disagree_b;
  if (!Same(ours, m)) {
    ++t.failures;
    t.notes.push_back(Format("FAIL expf(%a) = %a, correctly rounded %a", x, ours, m));
  }
}

// One PowF result against reference A (binary64 pow, MPFR near midpoints) unless only_b is set
// and reference B exists; against reference B when it exists. Results the accurate path or the
// exact-case check decided are always compared with MPFR too.
void CheckPow(float x, float y, Tally& t, bool only_b = false) {
  Path path = Path::kSpecial;
  const float ours = smeartrace::exact_maths_detail::PowFTraced(x, y, &path);
  ++t.checked;
  ++t.paths[static_cast<int>(path)];
  if (path == Path::kUnresolved) t.notes.push_back(Format("powf unresolved: x = %a, y = %a", x, y));
  // Results past the float range by a wide margin (y log2|x| from the C library, whose error is
  // far below the margin) are +-0 or +-inf, negative for a negative base and an odd integer y.
  const double xd = x, yd = y;
  if ((ours == 0.0f || std::isinf(ours)) && std::isfinite(xd) && xd != 0.0 && std::isfinite(yd) && yd != 0.0) {
    const double z = yd * std::log2(std::fabs(xd));
    if (z < -152.0 || z > 130.0) {
      const bool negative = xd < 0.0 && std::fabs(std::fmod(yd, 2.0)) == 1.0;
      const float magnitude = z < 0.0 ? 0.0f : FromBits(0x7f800000u);
      if (Same(ours, negative ? -magnitude : magnitude)) return;
    }
  }
  bool agree_a = true, agree_b = true, mpfr_needed = path != Path::kFast && path != Path::kSpecial;
  float a = ours, m = 0.0f;
  bool have_m = false;
  if (!(only_b && kHaveReferenceB)) {
    const double binary64 = std::pow(xd, yd);
    a = static_cast<float>(binary64);
    if (std::isnan(binary64)) {
      a = FromBits(0x7fc00000u);
    } else if (binary64 != 0.0 && !std::isinf(binary64) && NearMidpoint(binary64)) {
      mpfr_needed = true;  // reference A is MPFR here
      a = m = MpfrPowF(x, y);
      have_m = true;
      ++t.mpfr_calls;
    }
    agree_a = Same(ours, a);
  }
#ifdef SMEARTRACE_PROOF_LLVMLIBC_NS
  agree_b = Same(ours, SMEARTRACE_PROOF_LLVMLIBC_NS::powf(x, y));
#endif
  if (!mpfr_needed && agree_a && agree_b) return;
  if (!have_m) {
    m = MpfrPowF(x, y);
    ++t.mpfr_calls;
  }
  if (path != Path::kFast && path != Path::kSpecial) t.Note({MpfrMidpointBits(x, &y), x, y});
  if (!(only_b && kHaveReferenceB) && !Same(a, m)) ++t.disagree_a;
  if (!agree_b) ++t.disagree_b;
  if (!Same(ours, m)) {
    ++t.failures;
    t.notes.push_back(Format("FAIL powf(%a, %a) = %a, correctly rounded %a", x, y, ours, m));
  }
}

void Report(const char* name, const Tally& t, double seconds) {
  std::printf("%s: %" PRIu64 " checked, %" PRIu64 " failures; paths special %" PRIu64 ", fast %" PRIu64
              ", accurate %" PRIu64 ", exact %" PRIu64 ", unresolved %" PRIu64 "; MPFR calls %" PRIu64
              "; reference A wrong %" PRIu64 ", reference B wrong %" PRIu64 " (%.1f s)\n",
              name, t.checked, t.failures, t.paths[0], t.paths[1], t.paths[2], t.paths[3], t.paths[4], t.mpfr_calls,
              t.disagree_a, t.disagree_b, seconds);
  for (const std::string& n : t.notes) std::printf("  %s\n", n.c_str());
  for (const Hard& h : t.hardest) {
    if (h.y == 0.0f) {
      std::printf("  near a midpoint: expf(%a): %.1f bits\n", h.x, h.bits);
    } else {
      std::printf("  near a midpoint: powf(%a, %a): %.1f bits\n", h.x, h.y, h.bits);
    }
  }
  std::fflush(stdout);
}

// Parallel loop over [0, count) in blocks; body(index, tally).
Tally ParallelFor(uint64_t count, const std::function<void(uint64_t, Tally&)>& body) {
  std::atomic<uint64_t> next{0};
  std::vector<Tally> tallies(g_threads);
  constexpr uint64_t kBlock = 1 << 16;
  RunWorkers([&](unsigned w) {
    for (;;) {
      const uint64_t start = next.fetch_add(kBlock);
      if (start >= count) break;
      const uint64_t end = std::min(count, start + kBlock);
      for (uint64_t i = start; i < end; ++i) body(i, tallies[w]);
    }
  });
  Tally all;
  for (const Tally& t : tallies) all.Merge(t);
  return all;
}

// Engine-range pairs nearest a float midpoint, and exact midpoints (see SearchHardCases).
struct HardPair {
  uint32_t x, y;
};
constexpr HardPair kHardPairs[] = {
#include "exact_maths_hard_cases.inc"
};

// ---- checks ------------------------------------------------------------------------------

bool CheckAll() {
  bool ok = true;
  auto start = std::chrono::steady_clock::now();

  // ExpF on every input; the hash comes out of the same pass.
  std::vector<Tally> exp_tallies(std::max(1u, g_threads));
  std::atomic<uint64_t> traced_mismatch{0};
  const uint64_t exp_hash = ExpHashAndVisit([&](unsigned lane, uint64_t base, const float* out) {
    Tally& t = exp_tallies[lane];
    for (size_t i = 0; i < (size_t{1} << kChunkBits); ++i) {
      const float x = FromBits(static_cast<uint32_t>(base + i));
      Path path;
      const float traced = smeartrace::exact_maths_detail::ExpFTraced(x, &path);
      if (!Same(traced, out[i]) || Bits(traced) != Bits(out[i])) ++traced_mismatch;
      CheckExp(x, out[i], path, t);
    }
  });
  Tally exp_all;
  for (const Tally& t : exp_tallies) exp_all.Merge(t);
  exp_all.failures += traced_mismatch;
  Report("expf, all 2^32 inputs", exp_all, Seconds(start));
  ok = ok && exp_all.failures == 0 && exp_all.paths[4] == 0;
  std::printf("expf hash: %016" PRIx64 "\n", exp_hash);

  // PowF: random pairs.
  start = std::chrono::steady_clock::now();
  Tally random = ParallelFor(100000000, [](uint64_t i, Tally& t) {
    uint64_t s = i * 0x9e3779b97f4a7c15ull + 0x243f6a8885a308d3ull;
    auto next = [&s] {
      s ^= s >> 30;
      s *= 0xbf58476d1ce4e5b9ull;
      s ^= s >> 27;
      s *= 0x94d049bb133111ebull;
      s ^= s >> 31;
      return s;
    };
    const uint64_t r = next(), q = next();
    float x, y;
    switch (r % 8) {
      case 0:
      case 1:
      case 2: {  // the engine's range: base in [0, 1] (uniform in bits or in value), y in [0, 10]
        x = (r & 256) != 0 ? FromBits(static_cast<uint32_t>(r >> 9) % 0x3f800001u)
                           : static_cast<float>(static_cast<double>(r >> 11) * 0x1p-53);
        y = static_cast<float>(static_cast<double>(q >> 11) * 0x1p-53 * 10.0);
        break;
      }
      case 3:
      case 4:
      case 5: {  // any positive or negative base, y scaled to keep x^y in range
        x = FromBits(static_cast<uint32_t>(r >> 8) & 0xff7fffffu);
        const double lx = std::log2(std::fabs(static_cast<double>(x)));
        const double z = (static_cast<double>(q >> 11) * 0x1p-53 * 2.0 - 1.0) * 160.0;
        y = static_cast<float>(lx == 0.0 || !std::isfinite(lx) ? z : z / lx);
        if ((q & 1) != 0) y = std::nearbyint(y);  // integer y: negative bases, exact results
        break;
      }
      case 6: {  // small integer y on any base
        x = FromBits(static_cast<uint32_t>(r >> 8));
        y = static_cast<float>(static_cast<int>(q % 61) - 30);
        break;
      }
      default:  // any bits
        x = FromBits(static_cast<uint32_t>(r >> 32));
        y = FromBits(static_cast<uint32_t>(q >> 32));
        break;
    }
    CheckPow(x, y, t);
  });
  Report("powf, 10^8 random pairs", random, Seconds(start));
  ok = ok && random.failures == 0;

  // PowF: every base in [0, 1] for the engine's typical exponents.
  for (float y : {0.1f, 0.5f, 1.0f, 2.0f, 10.0f}) {
    start = std::chrono::steady_clock::now();
    Tally t = ParallelFor(0x3f800001ull, [y](uint64_t i, Tally& tally) {
      CheckPow(FromBits(static_cast<uint32_t>(i)), y, tally, true);
    });
    char name[64];
    std::snprintf(name, sizeof name, "powf, all bases in [0, 1], y = %.9g", y);
    Report(name, t, Seconds(start));
    ok = ok && t.failures == 0;
  }

  // PowF: sampled bases for every y = k * 0.1f.
  start = std::chrono::steady_clock::now();
  Tally tapers = ParallelFor(100ull << 21, [](uint64_t i, Tally& t) {
    const float y = static_cast<float>(i / (1u << 21) + 1) * 0.1f;
    const uint64_t h = (i + 1) * 0x9e3779b97f4a7c15ull;
    CheckPow(FromBits(static_cast<uint32_t>(h >> 32) % 0x3f800001u), y, t);
  });
  Report("powf, 2^21 bases in [0, 1] for each y = k * 0.1f, k = 1..100", tapers, Seconds(start));
  ok = ok && tapers.failures == 0;

  // PowF: the hard-case list, each case also through the accurate path alone.
  start = std::chrono::steady_clock::now();
  Tally hard;
  for (const HardPair& p : kHardPairs) {
    const float x = FromBits(p.x), y = FromBits(p.y);
    CheckPow(x, y, hard);
    if (!Same(smeartrace::exact_maths_detail::PowFAccurateOnly(x, y), MpfrPowF(x, y))) {
      ++hard.failures;
      hard.notes.push_back(Format("FAIL accurate path alone on powf(%a, %a)", x, y));
    }
  }
  Report("powf, hard-case list", hard, Seconds(start));
  ok = ok && hard.failures == 0;

  // The error bounds: measured error / assumed bound, on samples, for both paths.
  start = std::chrono::steady_clock::now();
  struct Worst {
    double fast = 0.0, accurate = 0.0;
  };
  std::vector<Worst> worst(g_threads);
  std::atomic<uint64_t> next{0};
  constexpr uint64_t kSamples = 1u << 18;
  RunWorkers([&](unsigned w) {
    mpfr_t exact, diff;
    mpfr_inits2(256, exact, diff, static_cast<mpfr_ptr>(nullptr));
    for (uint64_t i; (i = next.fetch_add(1)) < 2 * kSamples;) {
      const uint64_t h = (i + 7) * 0xd1342543de82ef95ull;
      const uint32_t hx = static_cast<uint32_t>(h >> 32), hy = static_cast<uint32_t>(h);
      Approximation fast, accurate;
      float x, y = 0.0f;
      bool have;
      if (i < kSamples) {
        x = static_cast<float>(-104.0 + (hx * 0x1p-32) * 193.0);
        have = smeartrace::exact_maths_detail::ExpFApproximations(x, &fast, &accurate);
        if (have) Mpfr256(exact, x, nullptr);
      } else {
        x = (i & 1) != 0 ? FromBits(hx % 0x3f800001u) : FromBits(hx & 0x7f7fffffu);
        const double lx = std::log2(static_cast<double>(x));
        y = static_cast<float>((hy * 0x1p-32 * 2.0 - 1.0) * 150.0 / (lx == 0.0 ? 1.0 : lx));
        have = smeartrace::exact_maths_detail::PowFApproximations(x, y, &fast, &accurate);
        if (have) Mpfr256(exact, x, &y);
      }
      if (!have) continue;
      for (int which = 0; which < 2; ++which) {
        const Approximation& a = which == 0 ? fast : accurate;
        mpfr_set_d(diff, a.hi, MPFR_RNDN);
        mpfr_add_d(diff, diff, a.lo, MPFR_RNDN);
        mpfr_sub(diff, diff, exact, MPFR_RNDN);
        mpfr_abs(diff, diff, MPFR_RNDN);
        mpfr_div_d(diff, diff, a.bound, MPFR_RNDN);
        double& slot = which == 0 ? worst[w].fast : worst[w].accurate;
        slot = std::max(slot, mpfr_get_d(diff, MPFR_RNDU));
      }
    }
    mpfr_clears(exact, diff, static_cast<mpfr_ptr>(nullptr));
  });
  Worst all;
  for (const Worst& w : worst) all = {std::max(all.fast, w.fast), std::max(all.accurate, w.accurate)};
  std::printf("error bounds on %" PRIu64 " samples: largest error / bound: fast path %.3f, accurate path %.3f (%.1f s)\n",
              2 * kSamples, all.fast, all.accurate, Seconds(start));
  ok = ok && all.fast < 1.0 && all.accurate < 1.0;
  return ok;
}

// Engine-range pairs whose results lie nearest a float midpoint: every base in [2^-8, 1] (where
// the taper's base 1 - |pos| spends nearly all its values) against every y = k * 0.1f,
// k = 1..100. The fast path's rounding test flags candidates; MPFR measures them. Prints, as
// entries of exact_maths_hard_cases.inc, every non-exact pair 28 or more bits past the float's
// precision and the two smallest bases of each y whose result is an exact midpoint.
void SearchHardCases() {
  struct Found {
    uint32_t x, y;
    double bits;
  };
  std::mutex mu;
  std::vector<Found> near, exact;
  const auto start = std::chrono::steady_clock::now();
  constexpr uint64_t kFirst = 0x3b800000u, kLast = 0x3f800000u;
  for (int k = 1; k <= 100; ++k) {
    const float y = static_cast<float>(k) * 0.1f;
    std::atomic<uint64_t> next{kFirst};
    std::vector<Found> exact_here;
    RunWorkers([&](unsigned) {
      for (;;) {
        const uint64_t s = next.fetch_add(1 << 16);
        if (s > kLast) break;
        for (uint64_t i = s; i < std::min<uint64_t>(s + (1 << 16), kLast + 1); ++i) {
          Path path;
          const float x = FromBits(static_cast<uint32_t>(i));
          smeartrace::exact_maths_detail::PowFTraced(x, y, &path);
          if (path == Path::kFast || path == Path::kSpecial) continue;
          const double bits = path == Path::kExact ? 999.0 : MpfrMidpointBits(x, &y);
          if (path != Path::kExact && bits < 24.0 + 28.0) continue;
          std::lock_guard<std::mutex> lock(mu);
          (path == Path::kExact ? exact_here : near).push_back({Bits(x), Bits(y), bits});
        }
      }
    });
    std::sort(exact_here.begin(), exact_here.end(), [](const Found& a, const Found& b) { return a.x < b.x; });
    for (size_t i = 0; i < exact_here.size() && i < 2; ++i) exact.push_back(exact_here[i]);
    std::fprintf(stderr, "y = %.9g: %zu near, %zu exact midpoints, %.0f s\n", y, near.size(), exact_here.size(),
                 Seconds(start));
  }
  std::sort(near.begin(), near.end(), [](const Found& a, const Found& b) { return a.bits > b.bits; });
  std::printf("// Engine-range pairs nearest a float midpoint, from exact_maths_proof --hard-cases: every base\n"
              "// in [2^-8, 1] against every y = k * 0.1f, k = 1..100. Non-exact results with the bits of\n"
              "// their distance to the midpoint (relative), then exact midpoints.\n");
  for (const Found& f : near)
    std::printf("    {0x%08" PRIx32 "u, 0x%08" PRIx32 "u},  // %a ^ %a: %.1f bits\n", f.x, f.y, FromBits(f.x),
                FromBits(f.y), f.bits);
  for (const Found& f : exact)
    std::printf("    {0x%08" PRIx32 "u, 0x%08" PRIx32 "u},  // %a ^ %a: exact midpoint\n", f.x, f.y, FromBits(f.x),
                FromBits(f.y));
}

#endif  // SMEARTRACE_PROOF_REFERENCES

}  // namespace

int main(int argc, char** argv) {
  bool hash_only = false, hard_cases = false;
  g_threads = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hash-only") == 0) {
      hash_only = true;
    } else if (std::strcmp(argv[i], "--hard-cases") == 0) {
      hard_cases = true;
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      g_threads = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
    } else {
      std::fprintf(stderr, "usage: %s [--hash-only | --hard-cases] [--threads N]\n", argv[0]);
      return 2;
    }
  }
#ifdef __EMSCRIPTEN__
  g_threads = 1;
#endif
  const auto start = std::chrono::steady_clock::now();
#ifdef SMEARTRACE_PROOF_REFERENCES
  if (hard_cases) {
    SearchHardCases();
    return 0;
  }
  if (!hash_only) {
    const bool ok = CheckAll();
    std::printf("powf hash: %016" PRIx64 "\n", PowHash());
    std::printf("%s (%.1f s)\n", ok ? "all checks passed" : "CHECKS FAILED", Seconds(start));
    return ok ? 0 : 1;
  }
#else
  if (hard_cases || !hash_only) {
    std::fprintf(stderr, "this build has no references: only --hash-only is available\n");
    return 2;
  }
#endif
  std::printf("expf hash: %016" PRIx64 "\n", ExpHashAndVisit(nullptr));
  std::printf("powf hash: %016" PRIx64 "\n", PowHash());
  std::printf("(%.1f s)\n", Seconds(start));
  return 0;
}
