// The OpenFX bundle through our test host (tests/ofx/) whose property answers the input chooses:
// for each read the plug-in makes during Load, Describe, DescribeInContext, CreateInstance and
// Render, the set answers as it holds, or the property is missing, or the index out of range, or
// the type wrong, or (for numbers and strings) the value is any the input gives; dimensions may
// be answered as 0, 1, huge or negative. The bundle must answer every action with a status and
// never touch memory it was not given. Where the pixels lie (an image's data, bounds and row
// length) is never made up: a host that lies about its own memory cannot be survived, but one
// that fails to answer must be. Nor is the plug-in's own instance data (kOfxPropInstanceData)
// lost: a host that forgets it leaves the plug-in no way to free its instance.
#include <dlfcn.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ofx_test_host.h"

using namespace smeartrace::ofx_host;

namespace {

// Strings a fuzzed answer may take: the values hosts give and some they should not.
const char* const kStrings[] = {"",
                                "OfxBitDepthByte",
                                "OfxBitDepthShort",
                                "OfxBitDepthFloat",
                                "OfxBitDepthHalf",
                                "OfxImageComponentRGBA",
                                "OfxImageComponentRGB",
                                "OfxImageComponentAlpha",
                                "OfxImagePreMultiplied",
                                "OfxImageUnPreMultiplied",
                                "OfxImageOpaque",
                                "OfxImageEffectContextFilter",
                                "OfxImageEffectContextGeneral",
                                "OfxImageFieldNone",
                                "Source",
                                "Output",
                                "\xff\xfe not text"};

bool IsGeometry(const std::string& name) {
  return name == "OfxImagePropData" || name == "OfxImagePropBounds" || name == "OfxImagePropRowBytes";
}

class Faults {
 public:
  explicit Faults(FuzzedDataProvider& data) : data_(data) {}

  bool Read(const std::string& name, PropType type, void* value, OfxStatus& status) {
    if (data_.remaining_bytes() == 0 || name == "OfxPropInstanceData") return false;
    switch (data_.ConsumeIntegralInRange<int>(0, 7)) {
      case 1: status = kOfxStatErrUnknown; return true;
      case 2: status = kOfxStatErrBadIndex; return true;
      case 3: status = kOfxStatErrValue; return true;  // asked as the wrong type
      case 4: status = kOfxStatErrBadHandle; return true;
      case 5:
        if (IsGeometry(name)) return false;
        status = kOfxStatOK;
        return Value(type, value);
      default: return false;
    }
  }

  bool Dimension(int& count, OfxStatus& status) {
    if (data_.remaining_bytes() == 0) return false;
    switch (data_.ConsumeIntegralInRange<int>(0, 5)) {
      case 1: count = 0; status = kOfxStatOK; return true;
      case 2: count = 1; status = kOfxStatOK; return true;
      case 3: count = 1 << 30; status = kOfxStatOK; return true;
      case 4: count = -1; status = kOfxStatOK; return true;
      case 5: status = kOfxStatErrUnknown; return true;
      default: return false;
    }
  }

 private:
  bool Value(PropType type, void* value) {
    switch (type) {
      case PropType::kInt: *static_cast<int*>(value) = data_.ConsumeIntegral<int>(); return true;
      case PropType::kDouble: {
        // Any bits: NaN, infinities and denormals included.
        const uint64_t bits = data_.ConsumeIntegral<uint64_t>();
        std::memcpy(value, &bits, sizeof bits);
        return true;
      }
      case PropType::kString:
        *static_cast<char**>(value) = const_cast<char*>(data_.PickValueInArray(kStrings));
        return true;
      case PropType::kPointer: *static_cast<void**>(value) = nullptr; return true;
    }
    return false;
  }

  FuzzedDataProvider& data_;
};

OfxRectD Canonical(const OfxRectI& b, double s) { return {b.x1 / s, b.y1 / s, b.x2 / s, b.y2 / s}; }

}  // namespace

// libFuzzer keeps the coverage counters the bundle registers when it is first loaded; a host that
// closes the binary after each input would leave them pointing at unmapped memory. One handle,
// never closed, keeps the binary mapped for the whole run while each input's host opens and
// closes it as a host does.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!dlopen(SMEARTRACE_OFX_BUNDLE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const Depth depth = data.PickValueInArray({Depth::kByte, Depth::kShort, Depth::kFloat});
  const bool premultiplied = data.ConsumeBool();
  const double scale = data.ConsumeBool() ? 1.0 : 0.5;
  const int padding = data.ConsumeIntegralInRange<int>(0, 8) * 4;
  const bool negative_rows = data.ConsumeBool();
  const OfxRectI bounds{0, 0, 12, 9};

  OfxTestHost host;
  Faults faults(data);
  std::string error;
  if (!host.Open(SMEARTRACE_OFX_BUNDLE, error)) __builtin_trap();  // the bundle itself is missing
  host.read_answer = [&](const PropertySet&, const std::string& name, int, PropType type, void* value,
                         OfxStatus& status) { return faults.Read(name, type, value, status); };
  host.dimension_answer = [&](const PropertySet&, const std::string&, int& count, OfxStatus& status) {
    return faults.Dimension(count, status);
  };
  if (!host.LoadAndDescribe(error)) return 0;
  Effect* e = nullptr;
  const char* context = data.ConsumeBool() ? kContextFilter : kContextGeneral;
  if (host.CreateInstance(context, &e) != kOfxStatOK || !e) return 0;

  auto source = std::make_shared<Image>(depth, bounds, padding, negative_rows);
  source->FillPattern(data.ConsumeIntegral<uint32_t>());
  source->premultiplied = premultiplied;
  auto output = std::make_shared<Image>(depth, bounds, padding, !negative_rows);
  output->premultiplied = premultiplied;
  host.Connect(e, kSourceClip, source, Canonical(bounds, scale));
  host.Connect(e, kOutputClip, output, Canonical(bounds, scale));
  e->SetValue("blur_amount", {2});
  e->SetValue("path_vertex_count", {3});
  e->SetValue("vertex_01", {1, 1});
  e->SetValue("vertex_02", {6, 8});
  e->SetValue("vertex_03", {11, 2});
  PropertySet prefs("GetClipPreferences outArgs");
  host.GetClipPreferences(e, &prefs);
  host.Render(e, 0, scale, scale, bounds);
  host.DestroyInstance(e);
  return 0;
}
