// EffectMain as a careless or hostile host would call it, through the module's export loaded
// with the shared loader and the recording test host: any command number; control values that
// are NaN, infinite, negative or huge; paths with NaN or huge coordinates, thousands of vertices,
// zero-length segments and vertices that fail to read; small worlds at every depth with odd
// strides; suites that fail. Whatever happens, the module must not crash, must check every path
// back in, must release every suite, and a render must leave the output either rendered or the
// copy of the input (never partly written when it reports an error).
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "module_library.h"
#include "recording_host.h"
#include "render_fixtures.h"

namespace {

using namespace smeartrace;
using namespace smeartrace::testing;

const ModuleLibrary* g_module = nullptr;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

double SpecialOr(FuzzedDataProvider& fdp, double lo, double hi) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double specials[] = {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, -1.0, 0.0, 1e300, -1e300,
                             3e38, 1e-310, 4.0, 64.0, 500.0};
  switch (fdp.ConsumeIntegralInRange(0, 3)) {
    case 0: return fdp.PickValueInArray(specials);
    case 1: return fdp.ConsumeFloatingPoint<double>();
    default: return fdp.ConsumeFloatingPointInRange(lo, hi);
  }
}

A_long AnyLong(FuzzedDataProvider& fdp, A_long lo, A_long hi) {
  return fdp.ConsumeBool() ? fdp.ConsumeIntegral<A_long>() : fdp.ConsumeIntegralInRange(lo, hi);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string error;
  static ModuleLibrary module = ModuleLibrary::Open(SMEARTRACE_FUZZ_MODULE, error);
  if (!module) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  g_module = &module;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider fdp(data, size);
  RecordingHost host;

  const PF_Cmd cmd = fdp.ConsumeBool() ? PF_Cmd_RENDER
                                       : fdp.PickValueInArray<PF_Cmd>({-1, 0, 1, 2, 4, 11, 23, 24, 1000,
                                                                       std::numeric_limits<PF_Cmd>::min()});
  const PixelDepth depth = fdp.PickValueInArray({PixelDepth::kArgb8, PixelDepth::kArgb16, PixelDepth::kArgbFloat});
  host.pixel_format = fdp.ConsumeBool() ? FormatOf(depth) : fdp.ConsumeIntegral<PF_PixelFormat>();
  host.basic_suite_present = fdp.ConsumeIntegralInRange(0, 15) != 0;
  for (const char* suite : {kPFWorldSuite, kPFPathQuerySuite, kPFPathDataSuite, kPFANSISuite})
    if (fdp.ConsumeIntegralInRange(0, 15) == 0)
      host.suite_faults[suite] = fdp.ConsumeBool() ? SuiteFault::kError : SuiteFault::kNullTable;

  // Worlds: up to 12 x 12, rows padded by any amount and possibly bottom-up; the input may be
  // smaller than the output.
  const int32_t width = fdp.ConsumeIntegralInRange(0, 12), height = fdp.ConsumeIntegralInRange(0, 12);
  const int32_t in_width = fdp.ConsumeBool() ? width : fdp.ConsumeIntegralInRange(0, 12);
  const int32_t in_height = fdp.ConsumeBool() ? height : fdp.ConsumeIntegralInRange(0, 12);
  HostImage input(depth, in_width, in_height, fdp.ConsumeIntegralInRange(0, 17), fdp.ConsumeBool());
  HostImage output(depth, width, height, fdp.ConsumeIntegralInRange(0, 17), fdp.ConsumeBool());
  input.FillPattern(fdp.ConsumeIntegral<uint32_t>());
  output.Fill(std::byte{0xA5});
  const std::vector<std::byte> output_padding = output.Padding();

  ParamSet params(input.world);
  if (fdp.ConsumeIntegralInRange(0, 31) == 0) params[0].u.ld = PF_EffectWorld{};  // a layer with no pixels
  params.Mask(fdp.ConsumeIntegralInRange(0, 7) == 0 ? 0 : 1);
  for (int index = 2; index <= 8; ++index)
    if (fdp.ConsumeBool()) params.Float(index, SpecialOr(fdp, -10.0, 600.0));
  if (fdp.ConsumeBool()) params.Samples(AnyLong(fdp, -4, 80));
  for (int index = 10; index <= 13; ++index)
    if (fdp.ConsumeBool()) params.Check(index, AnyLong(fdp, 0, 1));

  // The path: a few vertices, or now and then thousands; coordinates in and around the image,
  // or special values; repeated vertices give zero-length segments.
  const size_t vertices = fdp.ConsumeIntegralInRange(0, 31) == 0 ? fdp.ConsumeIntegralInRange<size_t>(1000, 3000)
                                                                  : fdp.ConsumeIntegralInRange<size_t>(0, 8);
  for (size_t i = 0; i < vertices && fdp.remaining_bytes() > 0; ++i) {
    if (!host.path.empty() && fdp.ConsumeIntegralInRange(0, 7) == 0) {
      host.path.push_back(host.path.back());
      continue;
    }
    ::PF_PathVertex v;
    double* fields[] = {&v.x, &v.y, &v.tan_in_x, &v.tan_in_y, &v.tan_out_x, &v.tan_out_y};
    for (double* f : fields) *f = SpecialOr(fdp, -20.0, 32.0);
    host.path.push_back(v);
  }
  while (host.path.size() < vertices) host.path.push_back({1, 1, 1, 1, 2, 2});
  host.checkout_error = fdp.ConsumeIntegralInRange(0, 15) == 0 ? kInjectedError : PF_Err_NONE;
  host.checkout_null_handle = fdp.ConsumeIntegralInRange(0, 15) == 0;
  host.segment_count_error = fdp.ConsumeIntegralInRange(0, 15) == 0 ? kInjectedError : PF_Err_NONE;
  if (fdp.ConsumeIntegralInRange(0, 7) == 0) {
    host.segment_count_override = true;
    host.segment_count = fdp.ConsumeIntegralInRange<A_long>(-3, static_cast<A_long>(host.path.size()) + 3);
  }
  for (int i = fdp.ConsumeIntegralInRange(0, 4); i > 0; --i)
    host.failing_vertices.insert(fdp.ConsumeIntegralInRange(-1, 12));

  PF_InData in = host.InData();
  in.current_time = fdp.ConsumeIntegral<A_long>();
  if (fdp.ConsumeBool()) in.time_scale = fdp.ConsumeIntegral<A_u_long>();
  if (fdp.ConsumeBool()) in.downsample_x = {fdp.ConsumeIntegral<A_long>(), fdp.ConsumeIntegral<A_u_long>()};
  if (fdp.ConsumeBool()) in.inter.progress = nullptr;
  if (fdp.ConsumeIntegralInRange(0, 15) == 0) in.appl_id = kApplIdNoAboutMessage;
  PF_OutData out{};
  PF_PreRenderInput pre_in{};
  pre_in.output_request.rect = {1, 2, 3, 4};
  PF_PreRenderOutput pre_out{};
  PF_PreRenderExtra extra{};
  extra.input = fdp.ConsumeIntegralInRange(0, 7) ? &pre_in : nullptr;
  extra.output = fdp.ConsumeIntegralInRange(0, 7) ? &pre_out : nullptr;

  const PF_Err err = g_module->effect_main(cmd, &in, fdp.ConsumeIntegralInRange(0, 31) ? &out : nullptr,
                                           params.data(), &output.world, &extra);

  if (!host.Balanced()) Fail("a suite or a path checkout was left open");
  if (output.Padding() != output_padding) Fail("the render wrote into the output's row padding");
  if (cmd == PF_Cmd_RENDER && err != PF_Err_NONE && err != PF_Err_BAD_CALLBACK_PARAM &&
      err != PF_Err_INTERNAL_STRUCT_DAMAGED)
    Fail("a render answered with an error code the module does not use");
  return 0;
}
