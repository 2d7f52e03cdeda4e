// The test host's workings: property sets, images, the suite tables with their functions, the
// loading of the binary and the actions in the host's order. See ofx_test_host.h.
#include "ofx_test_host.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#if defined(__x86_64__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace smeartrace::ofx_host {

// ---- Properties --------------------------------------------------------------------------------

int Property::Dimension() const {
  // Counts the values in the vector that matches the declared type. The other three vectors are
  // ignored even when they are not empty.
  switch (type) {
    case PropType::kInt: return static_cast<int>(ints.size());
    case PropType::kDouble: return static_cast<int>(doubles.size());
    case PropType::kString: return static_cast<int>(strings.size());
    case PropType::kPointer: return static_cast<int>(pointers.size());
  }
  // Reached only if `type` holds a value outside the enumerators.
  return 0;
}

namespace {

// Names a type for the misuse messages that report a type mismatch.
const char* TypeName(PropType type) {
  switch (type) {
    case PropType::kInt: return "int";
    case PropType::kDouble: return "double";
    case PropType::kString: return "string";
    case PropType::kPointer: return "pointer";
  }
  return "?";
}

// Resizes only the vector of the property's own type. New elements are value-initialised: zero, an
// empty string or null.
void Resize(Property& p, size_t n) {
  switch (p.type) {
    case PropType::kInt: p.ints.resize(n); break;
    case PropType::kDouble: p.doubles.resize(n); break;
    case PropType::kString: p.strings.resize(n); break;
    case PropType::kPointer: p.pointers.resize(n); break;
  }
}

}  // namespace

// MXCSR bit 15 is flush-to-zero and bit 6 denormals-are-zero (the processor's manual).
constexpr unsigned kFlushToZeroBits = 0x8040;

// MXCSR is per-thread state, so each thread that should flush must call this itself. On other
// architectures it does nothing.
void FlushDenormalsOnThisThread() {
#if defined(__x86_64__) || defined(_M_X64)
  _mm_setcsr(_mm_getcsr() | kFlushToZeroBits);
#endif
}

bool ThisThreadFlushesDenormals() {
#if defined(__x86_64__) || defined(_M_X64)
  // True only when both bits are set. A thread with just one of the two bits reports false.
  return (_mm_getcsr() & kFlushToZeroBits) == kFlushToZeroBits;
#else
  return false;
#endif
}

// Defines or replaces a property. The value is stored both as the default that Reset restores and
// as the current value. `variable` lets the plug-in append by writing at index == dimension, and
// `host_only` refuses all plug-in writes. It returns *this so definitions can be chained.
PropertySet& PropertySet::Int(const std::string& name, std::vector<int> values, bool variable, bool host_only) {
  Property p;
  p.type = PropType::kInt, p.variable = variable, p.host_only = host_only, p.ints = std::move(values);
  defaults_[name] = p;
  props_[name] = std::move(p);
  return *this;
}
PropertySet& PropertySet::Double(const std::string& name, std::vector<double> values, bool variable,
                                 bool host_only) {
  Property p;
  p.type = PropType::kDouble, p.variable = variable, p.host_only = host_only, p.doubles = std::move(values);
  defaults_[name] = p;
  props_[name] = std::move(p);
  return *this;
}
PropertySet& PropertySet::String(const std::string& name, std::vector<std::string> values, bool variable,
                                 bool host_only) {
  Property p;
  p.type = PropType::kString, p.variable = variable, p.host_only = host_only, p.strings = std::move(values);
  defaults_[name] = p;
  props_[name] = std::move(p);
  return *this;
}
// A pointer property always has exactly one value and is never variable.
PropertySet& PropertySet::Pointer(const std::string& name, void* value, bool host_only) {
  Property p;
  p.type = PropType::kPointer, p.host_only = host_only, p.pointers = {value};
  defaults_[name] = p;
  props_[name] = std::move(p);
  return *this;
}

const Property* PropertySet::Find(const std::string& name) const {
  const auto it = props_.find(name);
  return it == props_.end() ? nullptr : &it->second;
}
Property* PropertySet::Find(const std::string& name) {
  const auto it = props_.find(name);
  return it == props_.end() ? nullptr : &it->second;
}
// The host-side getters never fail. A missing name, a wrong type or an index past the end yields
// 0, an empty string or null.
int PropertySet::GetInt(const std::string& name, int index) const {
  const Property* p = Find(name);
  return p && p->type == PropType::kInt && index < static_cast<int>(p->ints.size()) ? p->ints[index] : 0;
}
double PropertySet::GetDouble(const std::string& name, int index) const {
  const Property* p = Find(name);
  return p && p->type == PropType::kDouble && index < static_cast<int>(p->doubles.size()) ? p->doubles[index] : 0;
}
std::string PropertySet::GetString(const std::string& name, int index) const {
  const Property* p = Find(name);
  return p && p->type == PropType::kString && index < static_cast<int>(p->strings.size()) ? p->strings[index] : "";
}
void* PropertySet::GetPointer(const std::string& name, int index) const {
  const Property* p = Find(name);
  return p && p->type == PropType::kPointer && index < static_cast<int>(p->pointers.size()) ? p->pointers[index]
                                                                                            : nullptr;
}
// Returns a copy of the whole vector, which is empty when the property is missing or has another
// type.
std::vector<std::string> PropertySet::Strings(const std::string& name) const {
  const Property* p = Find(name);
  return p && p->type == PropType::kString ? p->strings : std::vector<std::string>{};
}
std::vector<double> PropertySet::Doubles(const std::string& name) const {
  const Property* p = Find(name);
  return p && p->type == PropType::kDouble ? p->doubles : std::vector<double>{};
}
std::vector<int> PropertySet::Ints(const std::string& name) const {
  const Property* p = Find(name);
  return p && p->type == PropType::kInt ? p->ints : std::vector<int>{};
}
int PropertySet::Dimension(const std::string& name) const {
  const Property* p = Find(name);
  return p ? p->Dimension() : 0;
}

// The plug-in's write path. The checks run in this order: null name, unknown name (logged as
// unknown), type mismatch, host-only property. Each of the last three logs its own message, with
// no log for a null name, and each returns before anything is stored.
OfxStatus PropertySet::Set(const char* name, int index, PropType type, const void* value) {
  OfxTestHost* host = OfxTestHost::Current();
  if (!name) return kOfxStatErrUnknown;
  Property* p = Find(name);
  if (!p) {
    if (host) host->unknown_properties.push_back(kind_ + ": " + name + " (set)");
    return kOfxStatErrUnknown;
  }
  if (p->type != type) {
    if (host) host->Misuse(kind_ + ": " + name + " is " + TypeName(p->type) + ", set as " + TypeName(type));
    return kOfxStatErrValue;
  }
  if (p->host_only) {
    if (host) host->Misuse(kind_ + ": " + name + " is read-only for the plug-in");
    return kOfxStatErrValue;
  }
  const int dim = p->Dimension();
  // An index may equal the dimension only for a variable property, and then it appends one value.
  // For example, a variable property of dimension 2 grows to 3 on a write at index 2, while a
  // write at index 3 answers ErrBadIndex.
  if (index < 0 || index > dim || (index == dim && !p->variable)) return kOfxStatErrBadIndex;
  if (index == dim) Resize(*p, static_cast<size_t>(dim) + 1);
  switch (type) {
    case PropType::kInt: p->ints[index] = *static_cast<const int*>(value); break;
    case PropType::kDouble: p->doubles[index] = *static_cast<const double*>(value); break;
    case PropType::kString: {
      const char* s = *static_cast<const char* const*>(value);
      if (!s) return kOfxStatErrValue;
      p->strings[index] = s;
      break;
    }
    case PropType::kPointer: p->pointers[index] = *static_cast<void* const*>(value); break;
  }
  // Records each name the plug-in has set, once and in first-write order, so the label rule below
  // can tell explicit labels from inherited ones.
  if (std::find(written_.begin(), written_.end(), name) == written_.end()) written_.push_back(name);
  // Setting a label sets the short and long labels too; setting a limit resets the slider's end.
  const std::string n = name;
  // Copies the whole label vector into the short and long labels that the plug-in has not set
  // itself. If the plug-in sets OfxPropLabel to "Gain" after setting OfxPropShortLabel, only the
  // long label follows.
  if (n == "OfxPropLabel" && type == PropType::kString) {
    for (const char* other : {"OfxPropShortLabel", "OfxPropLongLabel"})
      if (Property* o = Find(other); o && o->type == PropType::kString && std::find(written_.begin(), written_.end(),
                                                                                       other) == written_.end())
        o->strings = p->strings;
  }
  // Copies the whole limit into the matching display limit, including its dimension, and clears
  // host_only on the copy. This happens only when the two types match.
  if (n == "OfxParamPropMin" || n == "OfxParamPropMax") {
    Property* display = Find(n == "OfxParamPropMin" ? "OfxParamPropDisplayMin" : "OfxParamPropDisplayMax");
    if (display && display->type == p->type) *display = *p, display->host_only = false;
  }
  return kOfxStatOK;
}

// The plug-in's read path. It never grows the property, so the index must be below the dimension.
OfxStatus PropertySet::Get(const char* name, int index, PropType type, void* value) {
  OfxTestHost* host = OfxTestHost::Current();
  if (!name) return kOfxStatErrUnknown;
  const Property* p = Find(name);
  if (!p) {
    if (host) host->unknown_properties.push_back(kind_ + ": " + name);
    return kOfxStatErrUnknown;
  }
  if (p->type != type) {
    if (host) host->Misuse(kind_ + ": " + name + " is " + TypeName(p->type) + ", read as " + TypeName(type));
    return kOfxStatErrValue;
  }
  if (index < 0 || index >= p->Dimension()) return kOfxStatErrBadIndex;
  switch (type) {
    case PropType::kInt: *static_cast<int*>(value) = p->ints[index]; break;
    case PropType::kDouble: *static_cast<double*>(value) = p->doubles[index]; break;
    // The pointer refers to the stored std::string, so it stays valid only until that property is
    // written or its set is destroyed.
    case PropType::kString: *static_cast<char**>(value) = const_cast<char*>(p->strings[index].c_str()); break;
    case PropType::kPointer: *static_cast<void**>(value) = p->pointers[index]; break;
  }
  return kOfxStatOK;
}

// Restores the whole Property recorded at definition, including its dimension and flags. Unknown
// names are not logged here, unlike in Get and Set.
OfxStatus PropertySet::Reset(const char* name) {
  if (!name) return kOfxStatErrUnknown;
  Property* p = Find(name);
  if (!p) return kOfxStatErrUnknown;
  if (p->host_only) return kOfxStatErrValue;
  *p = defaults_[name];
  return kOfxStatOK;
}

// A null `count` is answered as an unknown property without any log entry.
OfxStatus PropertySet::GetDimension(const char* name, int* count) {
  if (!name || !count) return kOfxStatErrUnknown;
  const Property* p = Find(name);
  if (!p) {
    if (OfxTestHost* host = OfxTestHost::Current()) host->unknown_properties.push_back(kind_ + ": " + name);
    return kOfxStatErrUnknown;
  }
  *count = p->Dimension();
  return kOfxStatOK;
}

// ---- Images ----------------------------------------------------------------------------------------

const char* DepthName(Depth depth) {
  // Any depth other than byte or short is named as float.
  return depth == Depth::kByte ? kBitDepthByte : depth == Depth::kShort ? kBitDepthShort : kBitDepthFloat;
}

// Rows are `stride` bytes apart, while the last row holds only its pixels. With P bytes per pixel,
// width 4, height 3 and padding 8, the stride is 4P + 8 and the storage is 2 * (4P + 8) + 4P
// bytes. Negative widths and heights count as zero.
Image::Image(Depth depth, OfxRectI bounds, int row_padding, bool negative_row_bytes)
    : depth_(depth), bounds_(bounds) {
  const int w = std::max(0, width()), h = std::max(0, height());
  const int stride = w * pixel_bytes() + row_padding;
  const size_t size = h > 0 ? static_cast<size_t>(h - 1) * stride + static_cast<size_t>(w) * pixel_bytes() : 0;
  // An image of no pixels still has an address, as a host's empty buffer does.
  storage_.assign(std::max<size_t>(size, 1), 0);
  // With negative row bytes, data_ points at the last row in storage, so the row at bounds y1 is
  // stored last and each step in y moves back one stride.
  row_bytes_ = negative_row_bytes ? -stride : stride;
  data_ = storage_.data() + (negative_row_bytes && h > 0 ? static_cast<size_t>(h - 1) * stride : 0);
}

// The copy gets its own buffer, so data_ is rebuilt at the same offset into that buffer. Copying
// the pointer itself would leave it pointing into the other image.
Image::Image(const Image& other)
    : premultiplied(other.premultiplied),
      par(other.par),
      depth_(other.depth_),
      bounds_(other.bounds_),
      row_bytes_(other.row_bytes_),
      storage_(other.storage_) {
  data_ = storage_.data() + (other.data_ - other.storage_.data());
}

// Computes the address from the bounds origin using signed offsets, which serves both row orders.
// No bounds check is made.
unsigned char* Image::Pixel(int x, int y) {
  return data_ + static_cast<std::ptrdiff_t>(y - bounds_.y1) * row_bytes_ +
         static_cast<std::ptrdiff_t>(x - bounds_.x1) * pixel_bytes();
}

// Packs the rows from y1 upward without padding. The result is therefore the same for positive and
// negative row bytes.
std::vector<unsigned char> Image::Pixels() const {
  std::vector<unsigned char> out;
  for (int y = bounds_.y1; y < bounds_.y2; ++y)
    out.insert(out.end(), Pixel(bounds_.x1, y), Pixel(bounds_.x1, y) + width() * pixel_bytes());
  return out;
}

// Marks every byte inside some row's pixel span and returns all the other storage bytes in storage
// order. An image with no pixels returns its single spare byte.
std::vector<unsigned char> Image::Padding() const {
  std::vector<bool> is_pixel(storage_.size());
  for (int y = bounds_.y1; y < bounds_.y2; ++y) {
    const size_t start = static_cast<size_t>(Pixel(bounds_.x1, y) - storage_.data());
    for (size_t i = 0; i < static_cast<size_t>(width() * pixel_bytes()); ++i) is_pixel[start + i] = true;
  }
  std::vector<unsigned char> out;
  for (size_t i = 0; i < storage_.size(); ++i)
    if (!is_pixel[i]) out.push_back(storage_[i]);
  return out;
}

// Fills the padding as well as the pixels.
void Image::FillBytes(unsigned char value) { std::fill(storage_.begin(), storage_.end(), value); }

// Deterministic for a given seed, bounds and depth. A linear congruential step runs once per
// channel, in the order rows, then columns, then the four channels, and the padding is left
// untouched.
void Image::FillPattern(uint32_t seed) {
  uint32_t state = seed * 2654435761u + 1;
  const auto next = [&] { return state = state * 1664525u + 1013904223u; };
  for (int y = bounds_.y1; y < bounds_.y2; ++y)
    for (int x = bounds_.x1; x < bounds_.x2; ++x)
      for (int c = 0; c < 4; ++c) {
        // Keeps the upper 24 bits of the state. Byte and short channels take the low 8 or 16 bits
        // of that value.
        const uint32_t r = next() >> 8;
        // static_cast<int>(depth_) is used as the byte size of one channel.
        unsigned char* p = Pixel(x, y) + c * static_cast<int>(depth_);
        if (depth_ == Depth::kByte) {
          *p = static_cast<unsigned char>(r);
        } else if (depth_ == Depth::kShort) {
          const uint16_t v = static_cast<uint16_t>(r);
          std::memcpy(p, &v, 2);
        } else {
          // Values run from 0 to 1.2 in steps of 0.001, so some float channels exceed 1.
          const float v = static_cast<float>(r % 1201u) / 1000.0f;
          std::memcpy(p, &v, 4);
        }
      }
}

// ---- Parameters and effects ------------------------------------------------------------------------

namespace {

// The types whose value can be read and written as numbers through the parameter suite.
bool IsNumeric(const std::string& type) {
  return type == kParamTypeDouble || type == kParamTypeDouble2D || type == kParamTypeInteger ||
         type == kParamTypeBoolean || type == kParamTypeChoice;
}

// The properties a parameter of `type` holds, at their defaults.
void DefineParamProps(PropertySet& p, const std::string& type, const std::string& name) {
  // Type, name and parameter type are host-only. Everything else is defined as writable by the
  // plug-in, with the values below as the defaults that Reset restores.
  p.String("OfxPropType", {kTypeParameter}, false, true);
  p.String("OfxPropName", {name}, false, true);
  p.String("OfxPropLabel", {name}).String("OfxPropShortLabel", {name}).String("OfxPropLongLabel", {name});
  p.String("OfxParamPropType", {type}, false, true);
  p.String("OfxParamPropScriptName", {name});
  p.Int("OfxParamPropSecret", {0}).String("OfxParamPropHint", {""}).String("OfxParamPropParent", {""});
  p.Int("OfxParamPropEnabled", {1}).Pointer("OfxParamPropDataPtr", nullptr);
  p.Int("OfxParamPropEvaluateOnChange", {1}).Int("OfxParamPropPersistant", {1}).Int("OfxParamPropCanUndo", {1});
  p.String("OfxParamPropCacheInvalidation", {"OfxParamInvalidateValueChange"});
  p.Int("kOfxParamPropUseHostOverlayHandle", {0});
  p.String("OfxPropIcon", {"", ""});
  // Only double, 2D double and integer parameters start out animating.
  const bool animates = type == kParamTypeDouble || type == kParamTypeDouble2D || type == kParamTypeInteger;
  p.Int("OfxParamPropAnimates", {animates ? 1 : 0});
  p.Int("OfxParamPropIsAnimating", {0}, false, true).Int("OfxParamPropIsAutoKeying", {0}, false, true);
  if (type == kParamTypeDouble || type == kParamTypeDouble2D) {
    // Every value-shaped property has one value per dimension, and the limits default to the full
    // double range, so nothing is clamped.
    const size_t n = type == kParamTypeDouble ? 1 : 2;
    p.Double("OfxParamPropDefault", std::vector<double>(n, 0.0));
    p.Double("OfxParamPropMin", std::vector<double>(n, -DBL_MAX)).Double("OfxParamPropMax", std::vector<double>(n, DBL_MAX));
    p.Double("OfxParamPropDisplayMin", std::vector<double>(n, -DBL_MAX));
    p.Double("OfxParamPropDisplayMax", std::vector<double>(n, DBL_MAX));
    p.Double("OfxParamPropIncrement", {1.0}).Int("OfxParamPropDigits", {2});
    p.String("OfxParamPropDoubleType", {"OfxParamDoubleTypePlain"});
    p.String("OfxParamPropDefaultCoordinateSystem", {"OfxParamCoordinatesCanonical"});
    p.String("OfxParamInterpType", {"OfxParamInterpTypeLinear"});
    if (n == 2) p.String("OfxParamPropDimensionLabel", {"x", "y"});
  } else if (type == kParamTypeInteger) {
    p.Int("OfxParamPropDefault", {0});
    p.Int("OfxParamPropMin", {INT_MIN}).Int("OfxParamPropMax", {INT_MAX});
    p.Int("OfxParamPropDisplayMin", {INT_MIN}).Int("OfxParamPropDisplayMax", {INT_MAX});
    p.String("OfxParamInterpType", {"OfxParamInterpTypeLinear"});
  } else if (type == kParamTypeBoolean) {
    p.Int("OfxParamPropDefault", {0});
  } else if (type == kParamTypeChoice) {
    p.Int("OfxParamPropDefault", {0});
    // Choice options and their order start empty and are variable, so the plug-in appends entries
    // by index.
    p.String("OfxParamPropChoiceOption", {}, true).Int("OfxParamPropChoiceOrder", {}, true);
  } else if (type == kParamTypeString) {
    p.String("OfxParamPropDefault", {""});
    p.String("OfxParamPropStringMode", {"OfxParamStringIsSingleLine"});
    p.Int("OfxParamPropStringFilePathExists", {1});
  } else if (type == kParamTypeGroup) {
    p.Int("OfxParamPropGroupOpen", {1});
  } else if (type == kParamTypePage) {
    // Page children start empty and grow as the plug-in appends them.
    p.String("OfxParamPropPageChild", {}, true);
  }
}

// What a clip descriptor holds.
void DefineClipProps(PropertySet& p, const std::string& name) {
  // Type and name are host-only. The supported components start empty and variable so that
  // Describe can append to them.
  p.String("OfxPropType", {kTypeClip}, false, true).String("OfxPropName", {name}, false, true);
  p.String("OfxPropLabel", {name}).String("OfxPropShortLabel", {name}).String("OfxPropLongLabel", {name});
  p.String("OfxImageEffectPropSupportedComponents", {}, true);
  p.Int("OfxImageEffectPropTemporalClipAccess", {0}).Int("OfxImageClipPropOptional", {0});
  p.Int("OfxImageClipPropIsMask", {0}).String("OfxImageClipPropFieldExtraction", {"OfxFieldDoubled"});
  p.Int("OfxImageEffectPropSupportsTiles", {1});
}

// What the effect descriptor holds before Describe.
void DefineEffectProps(PropertySet& p, const std::string& file_path) {
  // Supported contexts and pixel depths start empty and variable, and the contexts the plug-in
  // appends decide which DescribeInContext calls LoadAndDescribe makes.
  p.String("OfxPropType", {"OfxTypeImageEffect"}, false, true);
  p.String("OfxPropLabel", {""}).String("OfxPropShortLabel", {""}).String("OfxPropLongLabel", {""});
  p.String("OfxPropPluginDescription", {""}).Int("OfxPropVersion", {0}, true).String("OfxPropVersionLabel", {""});
  p.String("OfxImageEffectPluginPropGrouping", {""});
  p.String("OfxImageEffectPropSupportedContexts", {}, true).String("OfxImageEffectPropSupportedPixelDepths", {}, true);
  p.Int("OfxImageEffectPluginPropSingleInstance", {0});
  p.String("OfxImageEffectPluginRenderThreadSafety", {kRenderInstanceSafe});
  p.Int("OfxImageEffectPluginPropHostFrameThreading", {1});
  p.Pointer("OfxImageEffectPluginPropOverlayInteractV1", nullptr);
  p.Pointer("OfxImageEffectPluginPropOverlayInteractV2", nullptr);
  p.Int("OfxImageEffectPropSupportsMultiResolution", {1}).Int("OfxImageEffectPropSupportsTiles", {1});
  p.Int("OfxImageEffectPropTemporalClipAccess", {0}).Int("OfxImageEffectPluginPropFieldRenderTwiceAlways", {1});
  p.Int("OfxImageEffectPropMultipleClipDepths", {0}).Int("OfxImageEffectPropSupportsMultipleClipPARs", {0});
  p.String("OfxImageEffectPropClipPreferencesSlaveParam", {}, true);
  p.Int("OfxImageEffectInstancePropSequentialRender", {0});
  p.String("OfxImageEffectPropOpenGLRenderSupported", {"false"});
  p.String("OfxImageEffectPropNoSpatialAwareness", {"false"});
  // The plug-in may read the file path but cannot change it.
  p.String("OfxPluginPropFilePath", {file_path}, false, true);
  p.Int("OfxImageEffectPluginPropObsolete", {0});
  p.String("OfxPropIcon", {"", ""});
}

}  // namespace

// Gives the number of values a parameter holds: 2 for a 2D double, 1 for the other numeric types
// and 0 for string, group, page and push button.
int Param::Dimension() const {
  if (type == kParamTypeDouble2D) return 2;
  return IsNumeric(type) ? 1 : 0;
}

// With no keys it returns `value`. Before the first key or after the last it holds that key's
// value. Between keys it interpolates linearly for double, 2D double and integer types, rounding
// integers, and holds the earlier key for every other type.
std::vector<double> Param::ValueAt(double time) const {
  if (keys.empty()) return value;
  // lower_bound finds the first key at or after `time`. When that is the first key, `time`
  // precedes every key or equals the first one.
  const auto after = keys.lower_bound(time);
  if (after == keys.begin()) return after->second;
  if (after == keys.end()) return std::prev(after)->second;
  if (after->first == time) return after->second;
  const auto before = std::prev(after);
  const bool linear = type == kParamTypeDouble || type == kParamTypeDouble2D || type == kParamTypeInteger;
  if (!linear) return before->second;
  // With keys 0→{0} and 10→{5}, time 3 gives f = 0.3 and the value 1.5, which an integer parameter
  // rounds to 2.
  const double f = (time - before->first) / (after->first - before->first);
  std::vector<double> out(before->second.size());
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = before->second[i] + (after->second[i] - before->second[i]) * f;
    if (type == kParamTypeInteger) out[i] = std::round(out[i]);
  }
  return out;
}

// The kind string names the set in misuse and unknown-property messages.
Effect::Effect(bool instance, std::string context)
    : props(instance ? "effect instance" : "effect descriptor"), instance_(instance), context_(std::move(context)) {}

// Linear search that returns the first parameter with that name.
Param* Effect::param(const std::string& name) {
  for (auto& p : params_)
    if (p->name == name) return p.get();
  return nullptr;
}
Clip* Effect::clip(const std::string& name) {
  for (auto& c : clips_)
    if (c->name == name) return c.get();
  return nullptr;
}
// Neither checks for duplicates nor tracks the new object; the callers do both. Because each
// parameter lives behind a unique_ptr, its address, which is its handle, stays fixed as params_
// grows.
Param* Effect::AddParam(const std::string& type, const std::string& name) {
  auto p = std::make_unique<Param>();
  p->name = name, p->type = type, p->owner = this;
  p->props.set_kind("param " + name);
  params_.push_back(std::move(p));
  return params_.back().get();
}
Clip* Effect::AddClip(const std::string& name) {
  auto c = std::make_unique<Clip>();
  c->name = name, c->owner = this;
  c->props.set_kind("clip " + name);
  clips_.push_back(std::move(c));
  return clips_.back().get();
}
// Clears the keys as well, because ValueAt ignores `value` while any key exists. An unknown name
// is ignored.
void Effect::SetValue(const std::string& name, std::vector<double> value) {
  if (Param* p = param(name)) p->value = std::move(value), p->keys.clear();
}
void Effect::SetKey(const std::string& name, double time, std::vector<double> value) {
  if (Param* p = param(name)) p->keys[time] = std::move(value);
}
void Effect::SetText(const std::string& name, const std::string& text) {
  if (Param* p = param(name)) p->text = text;
}

// ---- The suites --------------------------------------------------------------------------------

namespace {

// The single host that the C-callable suite functions reach. The constructor sets it, so the most
// recently constructed host wins.
OfxTestHost* g_host = nullptr;
// Set only in the worker threads that MultiThread starts.
thread_local unsigned g_thread_index = 0;
thread_local bool g_spawned = false;
// The action each thread is in, and its render scale.
thread_local std::string t_action;
// Every thread starts at a render scale of 1 until a host call or MultiThread sets it.
thread_local double t_scale_x = 1, t_scale_y = 1;

using Lock = std::lock_guard<std::recursive_mutex>;

// A handle is valid only while its address is in the host's live set. Every suite function
// validates its handle against that set before casting it back.
PropertySet* Props(OfxPropertySetHandle h, const char* function) {
  OfxTestHost* host = g_host;
  if (!host || !h || !host->IsLive(h)) {
    if (host) host->Misuse(std::string(function) + ": bad property set handle");
    return nullptr;
  }
  return reinterpret_cast<PropertySet*>(h);
}

template <PropType T, typename V>
OfxStatus SetOne(OfxPropertySetHandle h, const char* name, int index, V value) {
  // The mutex is recursive, so Misuse and other nested calls can take it again on the same thread.
  Lock lock(g_host->lock());
  PropertySet* set = Props(h, "propSet");
  // `value` is taken by value so that its address has the form Set expects. For strings, V is
  // const char*, and Set dereferences it to get the characters.
  return set ? set->Set(name, index, T, &value) : kOfxStatErrBadHandle;
}
// One value read, answered by the host's stand-in when it has one and takes the read.
OfxStatus Read(PropertySet& set, const char* name, int index, PropType type, void* value) {
  OfxStatus status = kOfxStatOK;
  // When read_answer is set and accepts the read, its status is returned and the set itself is
  // never consulted. A null name reaches it as an empty string.
  if (g_host->read_answer && g_host->read_answer(set, name ? name : "", index, type, value, status)) return status;
  return set.Get(name, index, type, value);
}

template <PropType T, typename V>
OfxStatus GetOne(OfxPropertySetHandle h, const char* name, int index, V* value) {
  Lock lock(g_host->lock());
  PropertySet* set = Props(h, "propGet");
  if (!set) return kOfxStatErrBadHandle;
  // The handle is checked before the output pointer, so a bad handle with a null pointer reports
  // the handle.
  if (!value) return kOfxStatErrValue;
  return Read(*set, name, index, T, value);
}
template <PropType T, typename V>
OfxStatus SetN(OfxPropertySetHandle h, const char* name, int count, const V* values) {
  Lock lock(g_host->lock());
  PropertySet* set = Props(h, "propSetN");
  if (!set) return kOfxStatErrBadHandle;
  if (count < 0 || (count > 0 && !values)) return kOfxStatErrBadIndex;
  Property* p = set->Find(name ? name : "");
  // A variable property is first resized to exactly `count`, so an N write can shrink it as well
  // as grow it: three options rewritten with a count of 1 leave one. A fixed property is not
  // resized, and a count beyond its dimension fails at the first index past the end.
  if (p && p->type == T && p->variable) Resize(*p, static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    if (OfxStatus s = set->Set(name, i, T, &values[i]); s != kOfxStatOK) return s;
  return kOfxStatOK;
}
template <PropType T, typename V>
OfxStatus GetN(OfxPropertySetHandle h, const char* name, int count, V* values) {
  Lock lock(g_host->lock());
  PropertySet* set = Props(h, "propGetN");
  if (!set) return kOfxStatErrBadHandle;
  if (count < 0 || (count > 0 && !values)) return kOfxStatErrBadIndex;
  // Stops at the first failure. The outputs already written are left in place.
  for (int i = 0; i < count; ++i)
    if (OfxStatus s = Read(*set, name, i, T, &values[i]); s != kOfxStatOK) return s;
  return kOfxStatOK;
}

// Each function fills one slot of the property suite and only adds the PropType to the shared
// template.
OfxStatus PropSetPointer(OfxPropertySetHandle h, const char* n, int i, void* v) { return SetOne<PropType::kPointer>(h, n, i, v); }
OfxStatus PropSetString(OfxPropertySetHandle h, const char* n, int i, const char* v) { return SetOne<PropType::kString>(h, n, i, v); }
OfxStatus PropSetDouble(OfxPropertySetHandle h, const char* n, int i, double v) { return SetOne<PropType::kDouble>(h, n, i, v); }
OfxStatus PropSetInt(OfxPropertySetHandle h, const char* n, int i, int v) { return SetOne<PropType::kInt>(h, n, i, v); }
OfxStatus PropSetPointerN(OfxPropertySetHandle h, const char* n, int c, void* const* v) { return SetN<PropType::kPointer>(h, n, c, v); }
OfxStatus PropSetStringN(OfxPropertySetHandle h, const char* n, int c, const char* const* v) { return SetN<PropType::kString>(h, n, c, v); }
OfxStatus PropSetDoubleN(OfxPropertySetHandle h, const char* n, int c, const double* v) { return SetN<PropType::kDouble>(h, n, c, v); }
OfxStatus PropSetIntN(OfxPropertySetHandle h, const char* n, int c, const int* v) { return SetN<PropType::kInt>(h, n, c, v); }
OfxStatus PropGetPointer(OfxPropertySetHandle h, const char* n, int i, void** v) { return GetOne<PropType::kPointer>(h, n, i, v); }
OfxStatus PropGetString(OfxPropertySetHandle h, const char* n, int i, char** v) { return GetOne<PropType::kString>(h, n, i, v); }
OfxStatus PropGetDouble(OfxPropertySetHandle h, const char* n, int i, double* v) { return GetOne<PropType::kDouble>(h, n, i, v); }
OfxStatus PropGetInt(OfxPropertySetHandle h, const char* n, int i, int* v) { return GetOne<PropType::kInt>(h, n, i, v); }
OfxStatus PropGetPointerN(OfxPropertySetHandle h, const char* n, int c, void** v) { return GetN<PropType::kPointer>(h, n, c, v); }
OfxStatus PropGetStringN(OfxPropertySetHandle h, const char* n, int c, char** v) { return GetN<PropType::kString>(h, n, c, v); }
OfxStatus PropGetDoubleN(OfxPropertySetHandle h, const char* n, int c, double* v) { return GetN<PropType::kDouble>(h, n, c, v); }
OfxStatus PropGetIntN(OfxPropertySetHandle h, const char* n, int c, int* v) { return GetN<PropType::kInt>(h, n, c, v); }
// Resets through the set's own rules, so host-only properties are refused.
OfxStatus PropReset(OfxPropertySetHandle h, const char* n) {
  Lock lock(g_host->lock());
  PropertySet* set = Props(h, "propReset");
  return set ? set->Reset(n) : kOfxStatErrBadHandle;
}
OfxStatus PropGetDimension(OfxPropertySetHandle h, const char* n, int* count) {
  Lock lock(g_host->lock());
  PropertySet* set = Props(h, "propGetDimension");
  if (!set) return kOfxStatErrBadHandle;
  OfxStatus status = kOfxStatOK;
  // dimension_answer can override the count only when the plug-in passed a non-null pointer.
  if (count && g_host->dimension_answer && g_host->dimension_answer(*set, n ? n : "", *count, status)) return status;
  return set->GetDimension(n, count);
}

// Aggregate initialisation is positional, so these entries must follow OfxPropertySuiteV1's field
// order.
const OfxPropertySuiteV1 kPropertySuite = {
    PropSetPointer, PropSetString,  PropSetDouble,   PropSetInt,     PropSetPointerN,  PropSetStringN,
    PropSetDoubleN, PropSetIntN,    PropGetPointer,  PropGetString,  PropGetDouble,    PropGetInt,
    PropGetPointerN, PropGetStringN, PropGetDoubleN, PropGetIntN,    PropReset,        PropGetDimension,
};

// ---- Image effect suite ----

Effect* EffectOf(OfxImageEffectHandle h, const char* function) {
  // Logs a misuse for a null or untracked handle and returns null.
  if (!h || !g_host->IsLive(h)) {
    g_host->Misuse(std::string(function) + ": bad effect handle");
    return nullptr;
  }
  return reinterpret_cast<Effect*>(h);
}
Clip* ClipOf(OfxImageClipHandle h, const char* function) {
  if (!h || !g_host->IsLive(h)) {
    g_host->Misuse(std::string(function) + ": bad clip handle");
    return nullptr;
  }
  return reinterpret_cast<Clip*>(h);
}
// The parameter set handle is the address of the effect's param_set_ref, not of the effect itself,
// so the two handle kinds cannot be confused. The ref carries the pointer back to the effect.
Effect* ParamSetOf(OfxParamSetHandle h, const char* function) {
  if (!h || !g_host->IsLive(h)) {
    g_host->Misuse(std::string(function) + ": bad parameter set handle");
    return nullptr;
  }
  return reinterpret_cast<Effect::ParamSetRef*>(h)->effect;
}
Param* ParamOf(OfxParamHandle h, const char* function) {
  if (!h || !g_host->IsLive(h)) {
    g_host->Misuse(std::string(function) + ": bad parameter handle");
    return nullptr;
  }
  return reinterpret_cast<Param*>(h);
}

OfxStatus GetPropertySet(OfxImageEffectHandle h, OfxPropertySetHandle* out) {
  Lock lock(g_host->lock());
  Effect* e = EffectOf(h, "getPropertySet");
  if (!e) return kOfxStatErrBadHandle;
  *out = reinterpret_cast<OfxPropertySetHandle>(&e->props);
  return kOfxStatOK;
}
OfxStatus GetParamSet(OfxImageEffectHandle h, OfxParamSetHandle* out) {
  Lock lock(g_host->lock());
  Effect* e = EffectOf(h, "getParamSet");
  if (!e) return kOfxStatErrBadHandle;
  *out = reinterpret_cast<OfxParamSetHandle>(&e->param_set_ref);
  return kOfxStatOK;
}
// Refused unless the handle is a descriptor and the calling thread is inside DescribeInContext.
// The action is per thread, so the check fails on a spawned thread even during that action.
OfxStatus ClipDefine(OfxImageEffectHandle h, const char* name, OfxPropertySetHandle* out) {
  Lock lock(g_host->lock());
  Effect* e = EffectOf(h, "clipDefine");
  if (!e) return kOfxStatErrBadHandle;
  if (e->instance() || g_host->current_action() != kActionDescribeInContext) {
    g_host->Misuse("clipDefine outside DescribeInContext");
    return kOfxStatErrUnsupported;
  }
  if (!name) return kOfxStatErrValue;
  // Redefining a clip name answers ErrExists and leaves the first definition unchanged.
  if (e->clip(name)) return kOfxStatErrExists;
  Clip* c = e->AddClip(name);
  DefineClipProps(c->props, name);
  // Tracking both the clip and its properties lets their handles pass validation later.
  g_host->Track(c);
  g_host->Track(&c->props);
  if (out) *out = reinterpret_cast<OfxPropertySetHandle>(&c->props);
  return kOfxStatOK;
}
OfxStatus ClipGetHandle(OfxImageEffectHandle h, const char* name, OfxImageClipHandle* clip,
                        OfxPropertySetHandle* props) {
  Lock lock(g_host->lock());
  Effect* e = EffectOf(h, "clipGetHandle");
  if (!e) return kOfxStatErrBadHandle;
  // Clips can be looked up only on an instance. A missing name answers ErrUnknown without logging
  // a misuse.
  if (!e->instance()) {
    g_host->Misuse("clipGetHandle on a descriptor");
    return kOfxStatErrBadHandle;
  }
  Clip* c = name ? e->clip(name) : nullptr;
  if (!c) return kOfxStatErrUnknown;
  if (clip) *clip = reinterpret_cast<OfxImageClipHandle>(c);
  if (props) *props = reinterpret_cast<OfxPropertySetHandle>(&c->props);
  return kOfxStatOK;
}
OfxStatus ClipGetPropertySet(OfxImageClipHandle h, OfxPropertySetHandle* out) {
  Lock lock(g_host->lock());
  Clip* c = ClipOf(h, "clipGetPropertySet");
  if (!c) return kOfxStatErrBadHandle;
  *out = reinterpret_cast<OfxPropertySetHandle>(&c->props);
  return kOfxStatOK;
}
// Outside Render and the instance-changed actions the call is logged but still served. The time
// and region are ignored, so every fetch returns the clip's one connected image.
OfxStatus ClipGetImage(OfxImageClipHandle h, OfxTime time, const OfxRectD*, OfxPropertySetHandle* out) {
  Lock lock(g_host->lock());
  Clip* c = ClipOf(h, "clipGetImage");
  if (!c) return kOfxStatErrBadHandle;
  const std::string& action = g_host->current_action();
  if (action != kActionRender && action != kActionInstanceChanged && action != kActionEndInstanceChanged)
    g_host->Misuse("clipGetImage in " + action);
  // A clip with no image connected yields Failed.
  if (!c->image || !out) return kOfxStatFailed;
  (void)time;
  Image& img = *c->image;
  // Each fetch builds a new property set, owned by images_in_use until clipReleaseImage, and
  // increments the count of images outstanding.
  auto set = std::make_unique<PropertySet>("image of " + c->name);
  const OfxRectI& b = img.bounds();
  set->String("OfxPropType", {"OfxTypeImage"}, false, true);
  set->Pointer("OfxImagePropData", img.data(), true);
  set->Int("OfxImagePropBounds", {b.x1, b.y1, b.x2, b.y2}, false, true);
  set->Int("OfxImagePropRegionOfDefinition", {b.x1, b.y1, b.x2, b.y2}, false, true);
  set->Int("OfxImagePropRowBytes", {img.row_bytes()}, false, true);
  set->String("OfxImageEffectPropPixelDepth", {DepthName(img.depth())}, false, true);
  set->String("OfxImageEffectPropComponents", {kComponentRGBA}, false, true);
  set->String("OfxImageEffectPropPreMultiplication", {img.premultiplied ? kPreMultiplied : kUnPreMultiplied}, false,
              true);
  // The render scale comes from the calling thread's values, set by Render, IsIdentity or
  // GetRegionOfDefinition.
  set->Double("OfxImageEffectPropRenderScale", {g_host->scale_x(), g_host->scale_y()}, false, true);
  set->Double("OfxImagePropPixelAspectRatio", {img.par}, false, true);
  set->String("OfxImagePropField", {kFieldNone}, false, true);
  // The clip name followed by the image's address, so every fetch of the same image carries the
  // same identifier.
  set->String("OfxImagePropUniqueIdentifier", {c->name + std::to_string(reinterpret_cast<uintptr_t>(&img))}, false,
              true);
  *out = reinterpret_cast<OfxPropertySetHandle>(set.get());
  g_host->Track(set.get());
  g_host->images_in_use.push_back(std::move(set));
  ++g_host->images_outstanding;
  return kOfxStatOK;
}
// Accepts only a set that is still in images_in_use. A second release of the same handle therefore
// fails, and untracking makes any later use of the handle a misuse.
OfxStatus ClipReleaseImage(OfxPropertySetHandle h) {
  Lock lock(g_host->lock());
  auto& in_use = g_host->images_in_use;
  const auto it = std::find_if(in_use.begin(), in_use.end(),
                               [&](const auto& p) { return reinterpret_cast<OfxPropertySetHandle>(p.get()) == h; });
  if (it == in_use.end()) {
    g_host->Misuse("clipReleaseImage of a handle that is not a fetched image");
    return kOfxStatErrBadHandle;
  }
  g_host->Untrack(it->get());
  in_use.erase(it);
  --g_host->images_outstanding;
  return kOfxStatOK;
}
// Returns the rod stored by Connect. The time is ignored.
OfxStatus ClipGetRegionOfDefinition(OfxImageClipHandle h, OfxTime, OfxRectD* bounds) {
  Lock lock(g_host->lock());
  Clip* c = ClipOf(h, "clipGetRegionOfDefinition");
  if (!c) return kOfxStatErrBadHandle;
  if (!bounds) return kOfxStatErrValue;
  *bounds = c->rod;
  return kOfxStatOK;
}
int Abort(OfxImageEffectHandle) {
  Lock lock(g_host->lock());
  // Every call counts as a poll. The checks are made in order: a nonzero abort_flag is returned as
  // is, then the poll threshold, then the count of progress updates, and a negative threshold
  // disables its rule. With abort_at_poll 3, the first two calls answer 0 and every later call
  // answers 1.
  const int poll = ++g_host->abort_polls;
  if (g_host->abort_flag) return g_host->abort_flag;
  if (g_host->abort_at_poll >= 0 && poll >= g_host->abort_at_poll) return 1;
  if (g_host->abort_after_updates >= 0 && g_host->progress_updates >= g_host->abort_after_updates) return 1;
  return 0;
}

// `raw` is what malloc returned and must be passed to free; `aligned` is what callers see.
struct MemoryBlock {
  void* raw = nullptr;
  void* aligned = nullptr;
  int locks = 0;
};
void* AllocAligned(size_t n, void** raw) {
  *raw = std::malloc(n + 32);
  if (!*raw) return nullptr;
  // Rounding raw + 31 down to a multiple of 16 gives an address 16 to 31 bytes past raw, so n
  // bytes still fit in the n + 32 allocated. For example, a raw address ending in 0x08 gives one
  // ending in 0x20, 24 bytes later.
  return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(*raw) + 31) & ~uintptr_t{15});
}
OfxStatus ImageMemoryAlloc(OfxImageEffectHandle, size_t n, OfxImageMemoryHandle* out) {
  Lock lock(g_host->lock());
  if (!out) return kOfxStatErrValue;
  // The handle is the block's own address and is tracked, so Lock, Unlock and Free can validate
  // it. memory_outstanding is shared with the memory suite.
  auto* block = new MemoryBlock;
  block->aligned = AllocAligned(n, &block->raw);
  if (!block->aligned) {
    delete block;
    return kOfxStatErrMemory;
  }
  g_host->Track(block);
  ++g_host->memory_outstanding;
  *out = reinterpret_cast<OfxImageMemoryHandle>(block);
  return kOfxStatOK;
}
OfxStatus ImageMemoryFree(OfxImageMemoryHandle h) {
  Lock lock(g_host->lock());
  if (!h || !g_host->IsLive(h)) {
    g_host->Misuse("imageMemoryFree: bad handle");
    return kOfxStatErrBadHandle;
  }
  auto* block = reinterpret_cast<MemoryBlock*>(h);
  // Frees the block whatever its lock count.
  g_host->Untrack(block);
  std::free(block->raw);
  delete block;
  --g_host->memory_outstanding;
  return kOfxStatOK;
}
OfxStatus ImageMemoryLock(OfxImageMemoryHandle h, void** ptr) {
  Lock lock(g_host->lock());
  if (!h || !g_host->IsLive(h) || !ptr) return kOfxStatErrBadHandle;
  auto* block = reinterpret_cast<MemoryBlock*>(h);
  // Every lock returns the same address and only increments the count.
  ++block->locks;
  *ptr = block->aligned;
  return kOfxStatOK;
}
OfxStatus ImageMemoryUnlock(OfxImageMemoryHandle h) {
  Lock lock(g_host->lock());
  if (!h || !g_host->IsLive(h)) return kOfxStatErrBadHandle;
  auto* block = reinterpret_cast<MemoryBlock*>(h);
  // The count never goes below zero, so extra unlocks are ignored.
  if (block->locks > 0) --block->locks;
  return kOfxStatOK;
}

// Positional, in OfxImageEffectSuiteV1's field order.
const OfxImageEffectSuiteV1 kImageEffectSuite = {
    GetPropertySet, GetParamSet,      ClipDefine,       ClipGetHandle,     ClipGetPropertySet,
    ClipGetImage,   ClipReleaseImage, ClipGetRegionOfDefinition, Abort,   ImageMemoryAlloc,
    ImageMemoryFree, ImageMemoryLock, ImageMemoryUnlock,
};

// ---- Parameter suite ----

OfxStatus ParamDefine(OfxParamSetHandle h, const char* type, const char* name, OfxPropertySetHandle* out) {
  Lock lock(g_host->lock());
  Effect* e = ParamSetOf(h, "paramDefine");
  if (!e) return kOfxStatErrBadHandle;
  // As with clipDefine, parameters may be defined only on a descriptor and only while the calling
  // thread is inside DescribeInContext.
  if (e->instance() || g_host->current_action() != kActionDescribeInContext) {
    g_host->Misuse("paramDefine outside DescribeInContext");
    return kOfxStatErrUnsupported;
  }
  if (!type || !name) return kOfxStatErrValue;
  static const std::string kTypes[] = {kParamTypeDouble,  kParamTypeDouble2D, kParamTypeInteger,
                                       kParamTypeBoolean, kParamTypeChoice,   kParamTypeString,
                                       kParamTypeGroup,   kParamTypePage,     kParamTypePushButton};
  // A type outside the nine accepted ones answers ErrUnknown without logging a misuse.
  if (std::find(std::begin(kTypes), std::end(kTypes), type) == std::end(kTypes)) return kOfxStatErrUnknown;
  // A duplicate name answers ErrExists before anything is added.
  if (e->param(name)) return kOfxStatErrExists;
  Param* p = e->AddParam(type, name);
  DefineParamProps(p->props, type, name);
  g_host->Track(p);
  g_host->Track(&p->props);
  if (out) *out = reinterpret_cast<OfxPropertySetHandle>(&p->props);
  return kOfxStatOK;
}
OfxStatus ParamGetHandle(OfxParamSetHandle h, const char* name, OfxParamHandle* param, OfxPropertySetHandle* props) {
  Lock lock(g_host->lock());
  Effect* e = ParamSetOf(h, "paramGetHandle");
  if (!e) return kOfxStatErrBadHandle;
  // Parameter handles exist only on instances. A descriptor's parameters can be reached only
  // through the property set that paramDefine returned.
  if (!e->instance()) {
    g_host->Misuse("paramGetHandle on a descriptor");
    return kOfxStatErrBadHandle;
  }
  Param* p = name ? e->param(name) : nullptr;
  if (!p) return kOfxStatErrUnknown;
  if (param) *param = reinterpret_cast<OfxParamHandle>(p);
  if (props) *props = reinterpret_cast<OfxPropertySetHandle>(&p->props);
  return kOfxStatOK;
}
OfxStatus ParamSetGetPropertySet(OfxParamSetHandle h, OfxPropertySetHandle* out) {
  Lock lock(g_host->lock());
  Effect* e = ParamSetOf(h, "paramSetGetPropertySet");
  if (!e) return kOfxStatErrBadHandle;
  *out = reinterpret_cast<OfxPropertySetHandle>(&e->props);
  return kOfxStatOK;
}
OfxStatus ParamGetPropertySet(OfxParamHandle h, OfxPropertySetHandle* out) {
  Lock lock(g_host->lock());
  Param* p = ParamOf(h, "paramGetPropertySet");
  if (!p) return kOfxStatErrBadHandle;
  *out = reinterpret_cast<OfxPropertySetHandle>(&p->props);
  return kOfxStatOK;
}

// Pulls one output pointer per dimension, in argument order. Integer, boolean and choice values
// are cast from the stored double, strings point into `text`, and group, page and push button
// types answer Unsupported.
OfxStatus ReadValue(Param* p, double time, va_list ap) {
  const std::vector<double> v = p->ValueAt(time);
  if (p->type == kParamTypeDouble) {
    *va_arg(ap, double*) = v[0];
  } else if (p->type == kParamTypeDouble2D) {
    double* x = va_arg(ap, double*);
    double* y = va_arg(ap, double*);
    *x = v[0], *y = v[1];
  } else if (p->type == kParamTypeInteger || p->type == kParamTypeBoolean || p->type == kParamTypeChoice) {
    *va_arg(ap, int*) = static_cast<int>(v[0]);
  } else if (p->type == kParamTypeString) {
    *va_arg(ap, char**) = const_cast<char*>(p->text.c_str());
  } else {
    return kOfxStatErrUnsupported;
  }
  return kOfxStatOK;
}

// The actions in which paramGetValue is logged as a misuse.
bool InRenderThreadAction(const std::string& action) {
  return action == kActionRender || action == kActionIsIdentity || action == kActionBeginSequenceRender ||
         action == kActionEndSequenceRender || action == kActionGetRegionOfDefinition ||
         action == kActionGetRegionsOfInterest;
}

OfxStatus ParamGetValue(OfxParamHandle h, ...) {
  Lock lock(g_host->lock());
  Param* p = ParamOf(h, "paramGetValue");
  if (!p) return kOfxStatErrBadHandle;
  // Such a call is logged but still answered, at the host's current_time.
  if (InRenderThreadAction(g_host->current_action())) g_host->Misuse("paramGetValue in " + g_host->current_action());
  va_list ap;
  va_start(ap, h);
  const OfxStatus s = ReadValue(p, g_host->current_time, ap);
  va_end(ap);
  return s;
}
OfxStatus ParamGetValueAtTime(OfxParamHandle h, OfxTime time, ...) {
  Lock lock(g_host->lock());
  Param* p = ParamOf(h, "paramGetValueAtTime");
  // Reading at an explicit time is allowed in every action.
  if (!p) return kOfxStatErrBadHandle;
  va_list ap;
  va_start(ap, time);
  const OfxStatus s = ReadValue(p, time, ap);
  va_end(ap);
  return s;
}
OfxStatus ParamGetDerivative(OfxParamHandle h, OfxTime time, ...) {
  Lock lock(g_host->lock());
  Param* p = ParamOf(h, "paramGetDerivative");
  if (!p) return kOfxStatErrBadHandle;
  if (p->type != kParamTypeDouble && p->type != kParamTypeDouble2D) return kOfxStatErrUnsupported;
  // A central difference over ±1/1024 is exact inside a linear segment and averages the two slopes
  // at a key. With keys 0→0, 10→5 and 20→5, time 10 gives 0.25.
  const double dt = 1.0 / 1024;
  const std::vector<double> a = p->ValueAt(time - dt), b = p->ValueAt(time + dt);
  va_list ap;
  va_start(ap, time);
  for (size_t i = 0; i < a.size(); ++i) *va_arg(ap, double*) = (b[i] - a[i]) / (2 * dt);
  va_end(ap);
  return kOfxStatOK;
}
OfxStatus ParamGetIntegral(OfxParamHandle h, OfxTime t1, OfxTime t2, ...) {
  Lock lock(g_host->lock());
  Param* p = ParamOf(h, "paramGetIntegral");
  if (!p) return kOfxStatErrBadHandle;
  if (p->type != kParamTypeDouble && p->type != kParamTypeDouble2D) return kOfxStatErrUnsupported;
  // Piecewise linear: the trapezoid rule between the breakpoints is exact.
  std::vector<double> points{t1, t2};
  for (const auto& k : p->keys)
    if (k.first > std::min(t1, t2) && k.first < std::max(t1, t2)) points.push_back(k.first);
  std::sort(points.begin(), points.end());
  std::vector<double> sum(static_cast<size_t>(p->Dimension()), 0.0);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const std::vector<double> a = p->ValueAt(points[i]), b = p->ValueAt(points[i + 1]);
    // With keys 0→0 and 10→10, the interval from 0 to 10 gives (0 + 10) / 2 * 10 = 50.
    for (size_t d = 0; d < sum.size(); ++d) sum[d] += (a[d] + b[d]) * 0.5 * (points[i + 1] - points[i]);
  }
  va_list ap;
  va_start(ap, t2);
  // Reversed bounds negate the sum, so integrating from 10 down to 0 gives -50.
  for (double s : sum) *va_arg(ap, double*) = t2 >= t1 ? s : -s;
  va_end(ap);
  return kOfxStatOK;
}

OfxStatus WriteValue(Param* p, bool at_time, double time, va_list ap) {
  // Every write is recorded with the current action and edit state, even when it is logged as a
  // misuse.
  ParamWrite write{p->name, g_host->current_action(), g_host->in_edit, {}, {}};
  const std::string& action = g_host->current_action();
  // The three instance-changed actions and any action whose name starts with the interact prefix
  // may write. Everything else is logged but still applied.
  if (action != kActionInstanceChanged && action != kActionBeginInstanceChanged &&
      action != kActionEndInstanceChanged && action.rfind("OfxInteractAction", 0) != 0)
    g_host->Misuse("parameter " + p->name + " written in " + action);
  std::vector<double> v;
  if (p->type == kParamTypeDouble) {
    v = {va_arg(ap, double)};
  } else if (p->type == kParamTypeDouble2D) {
    const double x = va_arg(ap, double);
    const double y = va_arg(ap, double);
    v = {x, y};
  } else if (p->type == kParamTypeInteger || p->type == kParamTypeBoolean || p->type == kParamTypeChoice) {
    // Integer, boolean and choice values arrive as int because of variadic promotion.
    v = {static_cast<double>(va_arg(ap, int))};
  } else if (p->type == kParamTypeString) {
    const char* s = va_arg(ap, const char*);
    if (!s) return kOfxStatErrValue;
    // Strings are stored straight into `text` and never create keys.
    p->text = s;
    write.text = s;
    g_host->param_writes.push_back(write);
    return kOfxStatOK;
  } else {
    return kOfxStatErrUnsupported;
  }
  write.value = v;
  g_host->param_writes.push_back(write);
  // A timed write adds a key at `time`. A plain write to a parameter that already has keys adds a
  // key at current_time; for example, a write of 3 at time 12 adds the key 12→3 rather than
  // changing `value`. Only a parameter without keys has its `value` replaced.
  if (at_time || !p->keys.empty())
    p->keys[at_time ? time : g_host->current_time] = v;
  else
    p->value = v;
  return kOfxStatOK;
}
OfxStatus ParamSetValue(OfxParamHandle h, ...) {
  Lock lock(g_host->lock());
  Param* p = ParamOf(h, "paramSetValue");
  if (!p) return kOfxStatErrBadHandle;
  va_list ap;
  va_start(ap, h);
  // The time argument is unused when at_time is false.
  const OfxStatus s = WriteValue(p, false, 0, ap);
  va_end(ap);
  return s;
}
OfxStatus ParamSetValueAtTime(OfxParamHandle h, OfxTime time, ...) {
  Lock lock(g_host->lock());
  Param* p = ParamOf(h, "paramSetValueAtTime");
  if (!p) return kOfxStatErrBadHandle;
  va_list ap;
  va_start(ap, time);
  const OfxStatus s = WriteValue(p, true, time, ap);
  va_end(ap);
  return s;
}
OfxStatus ParamGetNumKeys(OfxParamHandle h, unsigned int* n) {
  Lock lock(g_host->lock());
  Param* p = ParamOf(h, "paramGetNumKeys");
  if (!p) return kOfxStatErrBadHandle;
  *n = static_cast<unsigned>(p->keys.size());
  return kOfxStatOK;
}
OfxStatus ParamGetKeyTime(OfxParamHandle h, unsigned int nth, OfxTime* time) {
  Lock lock(g_host->lock());
  Param* p = ParamOf(h, "paramGetKeyTime");
  if (!p) return kOfxStatErrBadHandle;
  if (nth >= p->keys.size()) return kOfxStatErrBadIndex;
  *time = std::next(p->keys.begin(), nth)->first;
  return kOfxStatOK;
}
OfxStatus ParamGetKeyIndex(OfxParamHandle h, OfxTime time, int direction, int* index) {
  Lock lock(g_host->lock());
  Param* p = ParamOf(h, "paramGetKeyIndex");
  if (!p) return kOfxStatErrBadHandle;
  int i = 0, found = -1;
  for (const auto& k : p->keys) {
    // Direction 0 keeps an exact match, a positive direction keeps the first key after `time`
    // because found is set only once, and a negative direction keeps the last key before it. With
    // keys at 0, 10 and 20 and time 10, the answers are 1, 2 and 0.
    if ((direction == 0 && k.first == time) || (direction > 0 && k.first > time && found < 0) ||
        (direction < 0 && k.first < time))
      found = i;
    ++i;
  }
  *index = found;
  // When no key matches, the index is -1 and the status is Failed.
  return found < 0 ? kOfxStatFailed : kOfxStatOK;
}
OfxStatus ParamDeleteKey(OfxParamHandle h, OfxTime time) {
  Lock lock(g_host->lock());
  Param* p = ParamOf(h, "paramDeleteKey");
  if (!p) return kOfxStatErrBadHandle;
  // The time must match a key exactly. Deleting the last key leaves ValueAt returning the old
  // static `value`.
  if (p->keys.erase(time) == 0) return kOfxStatErrBadIndex;
  return kOfxStatOK;
}
OfxStatus ParamDeleteAllKeys(OfxParamHandle h) {
  Lock lock(g_host->lock());
  Param* p = ParamOf(h, "paramDeleteAllKeys");
  if (!p) return kOfxStatErrBadHandle;
  // The value at current_time is frozen into `value` first, so the parameter keeps that value once
  // its keys are gone.
  if (!p->keys.empty()) p->value = p->ValueAt(g_host->current_time);
  p->keys.clear();
  return kOfxStatOK;
}
OfxStatus ParamCopy(OfxParamHandle to, OfxParamHandle from, OfxTime offset, const OfxRangeD* range) {
  Lock lock(g_host->lock());
  Param* a = ParamOf(to, "paramCopy");
  Param* b = ParamOf(from, "paramCopy");
  if (!a || !b) return kOfxStatErrBadHandle;
  // The types must match. The value and text are copied as they are, and the destination's own
  // keys are dropped.
  if (a->type != b->type) return kOfxStatErrValue;
  a->value = b->value, a->text = b->text;
  a->keys.clear();
  for (const auto& k : b->keys)
    if (!range || (k.first >= range->min && k.first <= range->max)) a->keys[k.first + offset] = k.second;
  return kOfxStatOK;
}
OfxStatus ParamEditBegin(OfxParamSetHandle h, const char* label) {
  Lock lock(g_host->lock());
  if (!ParamSetOf(h, "paramEditBegin")) return kOfxStatErrBadHandle;
  // Nesting is logged but still proceeds. ChangeParam logs an edit that is left open.
  if (g_host->in_edit) g_host->Misuse("paramEditBegin inside an edit");
  g_host->in_edit = true;
  g_host->edits.push_back(std::string("begin ") + (label ? label : "(null)"));
  return kOfxStatOK;
}
OfxStatus ParamEditEnd(OfxParamSetHandle h) {
  Lock lock(g_host->lock());
  if (!ParamSetOf(h, "paramEditEnd")) return kOfxStatErrBadHandle;
  if (!g_host->in_edit) g_host->Misuse("paramEditEnd without paramEditBegin");
  g_host->in_edit = false;
  g_host->edits.push_back("end");
  return kOfxStatOK;
}

const OfxParameterSuiteV1 kParameterSuite = {
    ParamDefine,        ParamGetHandle,     ParamSetGetPropertySet, ParamGetPropertySet, ParamGetValue,
    ParamGetValueAtTime, ParamGetDerivative, ParamGetIntegral,      ParamSetValue,       ParamSetValueAtTime,
    ParamGetNumKeys,    ParamGetKeyTime,    ParamGetKeyIndex,       ParamDeleteKey,      ParamDeleteAllKeys,
    ParamCopy,          ParamEditBegin,     ParamEditEnd,
};

// ---- Threads ----

struct Mutex {
  std::recursive_mutex mutex;
};

OfxStatus MultiThread(OfxThreadFunctionV1* func, unsigned int n, void* arg) {
  // A spawned thread cannot launch threads of its own.
  if (g_spawned) return kOfxStatErrExists;
  if (!func) return kOfxStatErrValue;
  // The thread count is clamped to 1..256, so a request for 0 threads runs one.
  const unsigned count = std::max(1u, std::min(n, 256u));
  {
    Lock lock(g_host->lock());
    g_host->threads_launched += static_cast<int>(count);
  }
  std::vector<std::thread> threads;
  // The caller's action and scale are copied into each worker, so per-thread checks such as
  // clipGetImage's see the same action. The host lock is not held while the workers run, so they
  // can call the suites.
  const std::string action = t_action;
  const double sx = t_scale_x, sy = t_scale_y;
  const bool flush = g_host->flush_denormals;
  for (unsigned i = 0; i < count; ++i)
    threads.emplace_back([=] {
      if (flush) FlushDenormalsOnThisThread();
      g_thread_index = i;
      g_spawned = true;
      t_action = action, t_scale_x = sx, t_scale_y = sy;
      // The call blocks until every worker has returned and been joined.
      func(i, count, arg);
    });
  for (std::thread& t : threads) t.join();
  return kOfxStatOK;
}
OfxStatus MultiThreadNumCPUs(unsigned int* n) {
  *n = std::max(1u, std::thread::hardware_concurrency());
  return kOfxStatOK;
}
OfxStatus MultiThreadIndex(unsigned int* i) {
  *i = g_spawned ? g_thread_index : 0;
  return kOfxStatOK;
}
int MultiThreadIsSpawnedThread() { return g_spawned ? 1 : 0; }
OfxStatus MutexCreate(OfxMutexHandle* out, int lock_count) {
  auto* m = new Mutex;
  // The mutex is recursive, and the creating thread holds it lock_count times. Mutexes are not
  // tracked, so their handles are checked only for null.
  for (int i = 0; i < lock_count; ++i) m->mutex.lock();
  *out = reinterpret_cast<OfxMutexHandle>(m);
  return kOfxStatOK;
}
OfxStatus MutexDestroy(const OfxMutexHandle h) {
  if (!h) return kOfxStatErrBadHandle;
  delete reinterpret_cast<Mutex*>(h);
  return kOfxStatOK;
}
OfxStatus MutexLock(const OfxMutexHandle h) {
  if (!h) return kOfxStatErrBadHandle;
  reinterpret_cast<Mutex*>(h)->mutex.lock();
  return kOfxStatOK;
}
OfxStatus MutexUnLock(const OfxMutexHandle h) {
  if (!h) return kOfxStatErrBadHandle;
  reinterpret_cast<Mutex*>(h)->mutex.unlock();
  return kOfxStatOK;
}
OfxStatus MutexTryLock(const OfxMutexHandle h) {
  if (!h) return kOfxStatErrBadHandle;
  return reinterpret_cast<Mutex*>(h)->mutex.try_lock() ? kOfxStatOK : kOfxStatFailed;
}

const OfxMultiThreadSuiteV1 kMultiThreadSuite = {
    MultiThread, MultiThreadNumCPUs, MultiThreadIndex, MultiThreadIsSpawnedThread, MutexCreate,
    MutexDestroy, MutexLock,         MutexUnLock,      MutexTryLock,
};

// ---- Memory ----

std::map<void*, MemoryBlock*>& MemoryBlocks() {
  // A function-local static map, built on first use, keyed by the address the plug-in receives. It
  // is shared by every host and outlives each of them.
  static std::map<void*, MemoryBlock*> blocks;
  return blocks;
}
OfxStatus MemoryAllocTracked(void* handle, size_t n, void** out) {
  Lock lock(g_host->lock());
  if (!out) return kOfxStatErrValue;
  (void)handle;
  auto* block = new MemoryBlock;
  block->aligned = AllocAligned(n, &block->raw);
  if (!block->aligned) {
    delete block;
    return kOfxStatErrMemory;
  }
  MemoryBlocks()[block->aligned] = block;
  ++g_host->memory_outstanding;
  *out = block->aligned;
  return kOfxStatOK;
}
OfxStatus MemoryFree(void* data) {
  Lock lock(g_host->lock());
  // Any address not in the map, including one already freed, is logged and answered with
  // BadHandle.
  const auto it = MemoryBlocks().find(data);
  if (it == MemoryBlocks().end()) {
    g_host->Misuse("memoryFree of memory the suite did not give");
    return kOfxStatErrBadHandle;
  }
  std::free(it->second->raw);
  delete it->second;
  MemoryBlocks().erase(it);
  --g_host->memory_outstanding;
  return kOfxStatOK;
}

const OfxMemorySuiteV1 kMemorySuite = {MemoryAllocTracked, MemoryFree};

// ---- Messages and progress ----

std::string Format(const char* format, va_list ap) {
  // A null format yields an empty string. vsnprintf truncates the text to 4095 characters plus the
  // terminator.
  if (!format) return "";
  char buffer[4096];
  std::vsnprintf(buffer, sizeof buffer, format, ap);
  return buffer;
}
OfxStatus Message(void*, const char* type, const char* id, const char* format, ...) {
  Lock lock(g_host->lock());
  va_list ap;
  va_start(ap, format);
  g_host->messages.push_back({type ? type : "", id ? id : "", Format(format, ap), false});
  va_end(ap);
  // A question-type message gets ReplyYes, and every other type gets OK.
  return type && std::string(type) == "OfxMessageQuestion" ? kOfxStatReplyYes : kOfxStatOK;
}
OfxStatus SetPersistentMessage(void* handle, const char* type, const char* id, const char* format, ...) {
  Lock lock(g_host->lock());
  // A null instance is logged, but the message is still recorded.
  if (!handle) g_host->Misuse("setPersistentMessage without an instance");
  va_list ap;
  va_start(ap, format);
  g_host->messages.push_back({type ? type : "", id ? id : "", Format(format, ap), true});
  va_end(ap);
  return kOfxStatOK;
}
OfxStatus ClearPersistentMessage(void*) {
  Lock lock(g_host->lock());
  // Recorded as a persistent entry whose type is "clear".
  g_host->messages.push_back({"clear", "", "", true});
  return kOfxStatOK;
}
const OfxMessageSuiteV2 kMessageSuite = {Message, SetPersistentMessage, ClearPersistentMessage};

OfxStatus ProgressStartV1(void* instance, const char* label) {
  Lock lock(g_host->lock());
  if (!instance) g_host->Misuse("progressStart without an instance");
  g_host->progress.push_back(std::string("start ") + (label ? label : ""));
  return kOfxStatOK;
}
OfxStatus ProgressStartV2(void* instance, const char* message, const char* id) {
  Lock lock(g_host->lock());
  if (!instance) g_host->Misuse("progressStart without an instance");
  // Recorded as "start", the message, and then the id in brackets.
  g_host->progress.push_back(std::string("start ") + (message ? message : "") + " [" + (id ? id : "") + "]");
  return kOfxStatOK;
}
OfxStatus ProgressUpdate(void*, double p) {
  Lock lock(g_host->lock());
  // A NaN fails both comparisons and is therefore logged too.
  if (!(p >= 0 && p <= 1)) g_host->Misuse("progressUpdate outside 0..1");
  g_host->progress.push_back("update " + std::to_string(p));
  // The update count is shared with Abort's after-updates rule. From the threshold onward every
  // update answers ReplyNo.
  const int update = ++g_host->progress_updates;
  if (g_host->progress_no_at_update >= 0 && update >= g_host->progress_no_at_update) return kOfxStatReplyNo;
  return kOfxStatOK;
}
OfxStatus ProgressEnd(void*) {
  Lock lock(g_host->lock());
  g_host->progress.push_back("end");
  return kOfxStatOK;
}
const OfxProgressSuiteV1 kProgressSuiteV1 = {ProgressStartV1, ProgressUpdate, ProgressEnd};
const OfxProgressSuiteV2 kProgressSuiteV2 = {ProgressStartV2, ProgressUpdate, ProgressEnd};

OfxStatus GetTime(void*, double* t) {
  *t = g_host->current_time;
  return kOfxStatOK;
}
OfxStatus GotoTime(void*, double t) {
  g_host->current_time = t;
  return kOfxStatOK;
}
OfxStatus GetTimeBounds(void*, double* first, double* last) {
  *first = 0, *last = 100;
  return kOfxStatOK;
}
const OfxTimeLineSuiteV1 kTimeLineSuite = {GetTime, GotoTime, GetTimeBounds};

// ---- Interacts and drawing ----

struct Interact {
  // The interact handle is the address of this struct, and its properties are what
  // interactGetPropertySet returns.
  PropertySet props{"interact"};
  Effect* effect = nullptr;
};

OfxStatus InteractSwapBuffers(OfxInteractHandle) {
  // Logged as a misuse but still answered with OK.
  g_host->Misuse("interactSwapBuffers from an overlay");
  return kOfxStatOK;
}
OfxStatus InteractRedraw(OfxInteractHandle) { return kOfxStatOK; }
OfxStatus InteractGetPropertySet(OfxInteractHandle h, OfxPropertySetHandle* out) {
  Lock lock(g_host->lock());
  if (!h || !g_host->IsLive(h)) {
    g_host->Misuse("interactGetPropertySet: bad handle");
    return kOfxStatErrBadHandle;
  }
  *out = reinterpret_cast<OfxPropertySetHandle>(&reinterpret_cast<Interact*>(h)->props);
  return kOfxStatOK;
}
const OfxInteractSuiteV1 kInteractSuite = {InteractSwapBuffers, InteractRedraw, InteractGetPropertySet};

bool DrawAllowed(OfxDrawContextHandle context) {
  // Draw calls are accepted only during a version 2 overlay Draw and only with the host's own
  // context pointer.
  if (!g_host->drawing || context != g_host->draw_context()) {
    g_host->Misuse("draw suite called outside Draw or with another context");
    return false;
  }
  return true;
}
OfxStatus DrawGetColour(OfxDrawContextHandle c, int std_colour, OfxRGBAColourF* colour) {
  Lock lock(g_host->lock());
  if (!DrawAllowed(c)) return kOfxStatFailed;
  *colour = {1, 1, 1, 1};
  g_host->draw_calls.push_back({"get colour", std_colour, {}, ""});
  return kOfxStatOK;
}
OfxStatus DrawSetColour(OfxDrawContextHandle c, const OfxRGBAColourF* colour) {
  Lock lock(g_host->lock());
  if (!DrawAllowed(c) || !colour) return kOfxStatFailed;
  g_host->draw_calls.push_back({"colour", 0, {colour->r, colour->g, colour->b, colour->a}, ""});
  return kOfxStatOK;
}
OfxStatus DrawSetLineWidth(OfxDrawContextHandle c, float width) {
  Lock lock(g_host->lock());
  if (!DrawAllowed(c)) return kOfxStatFailed;
  g_host->draw_calls.push_back({"line width", 0, {width}, ""});
  return kOfxStatOK;
}
OfxStatus DrawSetLineStipple(OfxDrawContextHandle c, int pattern) {
  Lock lock(g_host->lock());
  if (!DrawAllowed(c)) return kOfxStatFailed;
  g_host->draw_calls.push_back({"stipple", pattern, {}, ""});
  return kOfxStatOK;
}
OfxStatus DrawDraw(OfxDrawContextHandle c, int primitive, const OfxPointD* points, int count) {
  Lock lock(g_host->lock());
  if (!DrawAllowed(c)) return kOfxStatFailed;
  // Primitives must be in 0..5, and a non-empty point list needs a pointer.
  if (primitive < 0 || primitive > 5 || count < 0 || (count > 0 && !points)) {
    g_host->Misuse("draw with primitive " + std::to_string(primitive) + " and " + std::to_string(count) + " points");
    return kOfxStatErrValue;
  }
  DrawCall call{"draw", primitive, {}, ""};
  // Points are recorded as a flat list of alternating x and y values.
  for (int i = 0; i < count; ++i) call.values.push_back(points[i].x), call.values.push_back(points[i].y);
  g_host->draw_calls.push_back(std::move(call));
  return kOfxStatOK;
}
OfxStatus DrawText(OfxDrawContextHandle c, const char* text, const OfxPointD* pos, int alignment) {
  Lock lock(g_host->lock());
  if (!DrawAllowed(c) || !text || !pos) return kOfxStatFailed;
  g_host->draw_calls.push_back({"text", alignment, {pos->x, pos->y}, text});
  return kOfxStatOK;
}
const OfxDrawSuiteV1 kDrawSuite = {DrawGetColour, DrawSetColour, DrawSetLineWidth,
                                   DrawSetLineStipple, DrawDraw, DrawText};

const void* FetchSuiteFn(OfxPropertySetHandle host, const char* name, int version) {
  if (!g_host) return nullptr;
  // Only a null host pointer is logged. Any other handle passes, and the suite is still returned.
  if (reinterpret_cast<PropertySet*>(host) == nullptr) g_host->Misuse("fetchSuite without the host's property set");
  return g_host->FetchSuite(name, version);
}

const void* StaleFetchSuiteFn(OfxPropertySetHandle, const char* name, int) {
  // Installed in the early record after OfxGetPlugin, so any later call through that record is
  // logged and answered with null.
  if (g_host) g_host->Misuse(std::string("fetchSuite through OfxSetHost's record after OfxGetPlugin: ") + (name ? name : ""));
  return nullptr;
}

}  // namespace

// ---- The host ----------------------------------------------------------------------------------

OfxTestHost* OfxTestHost::Current() { return g_host; }
// current_action returns the calling thread's action, so each thread sees its own.
const std::string& OfxTestHost::current_action() const { return t_action; }
double OfxTestHost::scale_x() const { return t_scale_x; }
double OfxTestHost::scale_y() const { return t_scale_y; }

OfxTestHost::OfxTestHost() {
  // Registers this host as the global one and tracks its property set, so the host handle passes
  // validation.
  g_host = this;
  host_props_ = MakeHostProperties();
  Track(&host_props_);
}

OfxTestHost::~OfxTestHost() {
  while (!instances_.empty()) DestroyInstance(instances_.back().get());
  if (loaded_) Unload();
  library_.Close();
  if (g_host == this) g_host = nullptr;
}

PropertySet OfxTestHost::MakeHostProperties() const {
  // Every host property is host-only, so the plug-in can read them but any write is refused.
  PropertySet p("host");
  p.String("OfxPropType", {"OfxTypeImageEffectHost"}, false, true);
  p.String("OfxPropName", {"org.smeartrace.ofxtesthost"}, false, true);
  p.String("OfxPropLabel", {"Smeartrace test host"}, false, true);
  p.Int("OfxPropAPIVersion", {1, 5, 1}, true, true);
  p.Int("OfxPropVersion", {1, 0}, true, true);
  p.String("OfxPropVersionLabel", {"1.0"}, false, true);
  p.Int("OfxImageEffectHostPropIsBackground", {0}, false, true);
  p.Int("OfxImageEffectPropSupportsOverlays", {1}, false, true);
  p.Int("OfxImageEffectPropSupportsMultiResolution", {1}, false, true);
  p.Int("OfxImageEffectPropSupportsTiles", {1}, false, true);
  p.Int("OfxImageEffectPropTemporalClipAccess", {0}, false, true);
  p.Int("OfxImageEffectPropMultipleClipDepths", {0}, false, true);
  p.Int("OfxImageEffectPropSupportsMultipleClipPARs", {0}, false, true);
  p.Int("OfxImageEffectPropSetableFrameRate", {0}, false, true);
  p.Int("OfxImageEffectPropSetableFielding", {0}, false, true);
  p.Int("OfxParamHostPropSupportsCustomInteract", {0}, false, true);
  p.Int("OfxParamHostPropSupportsStringAnimation", {0}, false, true);
  p.Int("OfxParamHostPropSupportsChoiceAnimation", {0}, false, true);
  p.Int("OfxParamHostPropSupportsBooleanAnimation", {0}, false, true);
  p.Int("OfxParamHostPropSupportsCustomAnimation", {0}, false, true);
  p.String("OfxImageEffectPropSupportedComponents", {kComponentRGBA, kComponentAlpha}, true, true);
  p.String("OfxImageEffectPropSupportedContexts", {kContextFilter, kContextGeneral}, true, true);
  p.String("OfxImageEffectPropSupportedPixelDepths", {kBitDepthByte, kBitDepthShort, kBitDepthFloat}, true, true);
  p.Int("OfxParamHostPropMaxParameters", {-1}, false, true);
  p.Int("OfxParamHostPropMaxPages", {0}, false, true);
  p.Int("OfxParamHostPropPageRowColumnCount", {0, 0}, false, true);
  p.String("OfxImageEffectPropOpenGLRenderSupported", {"false"}, false, true);
  p.String("OfxImageEffectPropCPURenderSupported", {"true"}, false, true);
  return p;
}

bool OfxTestHost::IsLive(const void* object) const { return live_.count(object) != 0; }
void OfxTestHost::Track(const void* object) { live_.insert(object); }
void OfxTestHost::Untrack(const void* object) { live_.erase(object); }
// Takes the lock itself, so it can be called both with and without the lock already held.
void OfxTestHost::Misuse(const std::string& what) {
  Lock lock(lock_);
  misuse.push_back(what);
}

const void* OfxTestHost::FetchSuite(const char* name, int version) {
  Lock lock(lock_);
  const std::string n = name ? name : "";
  // Every request is recorded, including those that fail or fall outside Load..Unload.
  fetches.emplace_back(n, version);
  if (!loaded_) {
    Misuse("fetchSuite(" + n + ") outside Load..Unload");
    return nullptr;
  }
  // left_out_suites withholds a suite by name for every version.
  if (left_out_suites.count(n)) return nullptr;
  if (n == "OfxPropertySuite" && version == 1) return &kPropertySuite;
  if (n == "OfxImageEffectSuite" && version == 1) return &kImageEffectSuite;
  if (n == "OfxParameterSuite" && version == 1) return &kParameterSuite;
  if (n == "OfxMultiThreadSuite" && version == 1) return &kMultiThreadSuite;
  if (n == "OfxMemorySuite" && version == 1) return &kMemorySuite;
  // Both message versions share one table. The progress versions get separate tables because
  // progressStart differs.
  if (n == "OfxMessageSuite" && (version == 1 || version == 2)) return &kMessageSuite;
  if (n == "OfxProgressSuite" && version == 1) return &kProgressSuiteV1;
  if (n == "OfxProgressSuite" && version == 2) return &kProgressSuiteV2;
  if (n == "OfxTimeLineSuite" && version == 1) return &kTimeLineSuite;
  if (n == "OfxInteractSuite" && version == 1) return &kInteractSuite;
  if (n == "OfxDrawSuite" && version == 1) return &kDrawSuite;
  return nullptr;
}

bool OfxTestHost::Open(const std::string& binary, std::string& error) {
  // The steps run in order: resolve the exports, record which were found, call OfxSetHost if it
  // exists, count the plug-ins, take plug-in 0, validate its record, then call its setHost.
  library_ = SharedLibrary::Open(binary, "", error);
  if (!library_) return false;
  auto* set_host = reinterpret_cast<OfxSetHostFn*>(library_.Symbol("OfxSetHost"));
  auto* count = reinterpret_cast<OfxGetNumberOfPluginsFn*>(library_.Symbol("OfxGetNumberOfPlugins"));
  auto* get = reinterpret_cast<OfxGetPluginFn*>(library_.Symbol("OfxGetPlugin"));
  if (count) exports_found.push_back("OfxGetNumberOfPlugins");
  if (get) exports_found.push_back("OfxGetPlugin");
  if (set_host) exports_found.push_back("OfxSetHost");
  if (!count || !get) {
    error = binary + " lacks OfxGetNumberOfPlugins or OfxGetPlugin";
    return false;
  }
  // The record given to OfxSetHost is valid only until OfxGetPlugin: afterwards it points at a
  // fetchSuite that reports its use.
  static OfxHost early;
  // `early` is static, so its address stays valid after Open returns and a late call reaches
  // StaleFetchSuiteFn rather than a dead object. Every host shares it, and each Open rewrites it.
  early = {reinterpret_cast<OfxPropertySetHandle>(&host_props_), FetchSuiteFn};
  if (set_host) {
    set_host_status = set_host(&early);
    // Only Failed from OfxSetHost stops loading. Its status is kept in set_host_status.
    if (set_host_status == kOfxStatFailed) {
      error = "OfxSetHost answered kOfxStatFailed";
      return false;
    }
  }
  number_of_plugins = count();
  if (number_of_plugins < 1) {
    error = "OfxGetNumberOfPlugins gave " + std::to_string(number_of_plugins);
    return false;
  }
  // Only the first plug-in of the binary is used.
  plugin_ = get(0);
  // The record is swapped right after OfxGetPlugin, before any check can return.
  early.fetchSuite = StaleFetchSuiteFn;
  if (!plugin_) {
    error = "OfxGetPlugin(0) gave null";
    return false;
  }
  if (!plugin_->pluginApi || std::string(plugin_->pluginApi) != kImageEffectPluginApi || plugin_->apiVersion != 1) {
    error = "the plug-in record is not an image effect of API version 1";
    return false;
  }
  if (!plugin_->setHost || !plugin_->mainEntry) {
    error = "the plug-in record has no setHost or no mainEntry";
    return false;
  }
  host_record_ = {reinterpret_cast<OfxPropertySetHandle>(&host_props_), FetchSuiteFn};
  plugin_->setHost(&host_record_);
  return true;
}

// Sets the calling thread's action and restores the previous one afterward, so nested actions
// unwind correctly. The in and out sets are live only for the duration of the call.
OfxStatus OfxTestHost::Action(const char* action, const void* handle, PropertySet* in, PropertySet* out) {
  std::string previous;
  {
    Lock lock(lock_);
    previous = t_action;
    t_action = action;
    actions.push_back(action);
    if (in) Track(in);
    if (out) Track(out);
  }
  // The host lock is not held during mainEntry, so threads the plug-in spawns can call the suites.
  const OfxStatus status = plugin_->mainEntry(action, handle, reinterpret_cast<OfxPropertySetHandle>(in),
                                              reinterpret_cast<OfxPropertySetHandle>(out));
  {
    Lock lock(lock_);
    if (in) Untrack(in);
    if (out) Untrack(out);
    t_action = previous;
  }
  return status;
}

bool OfxTestHost::LoadAndDescribe(std::string& error) {
  // Set before Load, so that fetchSuite succeeds inside Load.
  loaded_ = true;
  // Load succeeds with either OK or ReplyDefault, whereas Describe must return OK.
  if (OfxStatus s = Action(kActionLoad, nullptr, nullptr, nullptr); s != kOfxStatOK && s != kOfxStatReplyDefault) {
    error = "Load answered " + std::to_string(s);
    loaded_ = false;
    return false;
  }
  descriptor_ = std::make_unique<Effect>(false, "");
  DefineEffectProps(descriptor_->props, "bundle");
  Track(descriptor_.get());
  Track(&descriptor_->props);
  Track(&descriptor_->param_set_ref);
  if (OfxStatus s = Action(kActionDescribe, descriptor_.get(), nullptr, nullptr); s != kOfxStatOK) {
    error = "Describe answered " + std::to_string(s);
    return false;
  }
  // Each context descriptor starts as a copy of the properties after Describe, plus the host-only
  // context. Contexts other than filter and general are skipped.
  for (const std::string& context : descriptor_->props.Strings("OfxImageEffectPropSupportedContexts")) {
    if (context != kContextFilter && context != kContextGeneral) continue;
    auto d = std::make_unique<Effect>(false, context);
    d->props = descriptor_->props;
    d->props.set_kind("effect descriptor in " + context);
    d->props.String("OfxImageEffectPropContext", {context}, false, true);
    Track(d.get());
    Track(&d->props);
    Track(&d->param_set_ref);
    PropertySet in("DescribeInContext inArgs");
    in.String("OfxImageEffectPropContext", {context}, false, true);
    const OfxStatus s = Action(kActionDescribeInContext, d.get(), &in, nullptr);
    if (s != kOfxStatOK) {
      error = "DescribeInContext(" + context + ") answered " + std::to_string(s);
      return false;
    }
    // A failure in any context returns at once. loaded_ stays set, so the destructor still
    // unloads.
    context_descriptors_[context] = std::move(d);
  }
  return true;
}

// Does nothing if the plug-in is not loaded, and loaded_ is cleared whatever Unload answers.
OfxStatus OfxTestHost::Unload() {
  if (!loaded_) return kOfxStatOK;
  const OfxStatus s = Action(kActionUnload, nullptr, nullptr, nullptr);
  loaded_ = false;
  return s;
}

Effect* OfxTestHost::context_descriptor(const std::string& context) {
  const auto it = context_descriptors_.find(context);
  return it == context_descriptors_.end() ? nullptr : it->second.get();
}

// The instance copies the descriptor's properties and then adds instance-only ones. Each
// parameter's value starts from its default, each clip starts unconnected, and the instance is
// kept even when the CreateInstance action fails.
OfxStatus OfxTestHost::CreateInstance(const std::string& context, Effect** out) {
  *out = nullptr;
  Effect* d = context_descriptor(context);
  if (!d) return kOfxStatErrUnknown;
  auto e = std::make_unique<Effect>(true, context);
  e->props = d->props;
  // Some hosts give an instance their own default for tiles instead of the descriptor's.
  if (instance_tiles_from_host_default) e->props.Int("OfxImageEffectPropSupportsTiles", {1});
  e->props.set_kind("effect instance");
  e->props.String("OfxPropType", {"OfxTypeImageEffectInstance"}, false, true);
  e->props.Pointer("OfxPropInstanceData", nullptr);
  e->props.Double("OfxImageEffectPropProjectSize", {1920, 1080}, false, true);
  e->props.Double("OfxImageEffectPropProjectOffset", {0, 0}, false, true);
  e->props.Double("OfxImageEffectPropProjectExtent", {1920, 1080}, false, true);
  e->props.Double("OfxImageEffectPropPixelAspectRatio", {1.0}, false, true);
  e->props.Double("OfxImageEffectInstancePropEffectDuration", {100}, false, true);
  e->props.Double("OfxImageEffectPropFrameRate", {25}, false, true);
  e->props.Int("OfxPropIsInteractive", {1}, false, true);
  e->props.Pointer("OfxImageEffectPropPluginHandle", d, true);
  e->props.Int("OfxPropParamSetNeedsSyncing", {0});
  e->props.String("OfxPluginPropParamPageOrder", {}, true);
  for (const auto& dp : d->params()) {
    Param* p = e->AddParam(dp->type, dp->name);
    p->props = dp->props;
    p->props.set_kind("param " + dp->name);
    p->props.String("OfxPropType", {kTypeParameterInstance}, false, true);
    // A double default is copied as is, an int default is converted to doubles, and a string
    // default's first entry becomes the text.
    if (const Property* def = dp->props.Find("OfxParamPropDefault")) {
      if (def->type == PropType::kDouble) p->value = def->doubles;
      if (def->type == PropType::kInt) p->value.assign(def->ints.begin(), def->ints.end());
      if (def->type == PropType::kString && !def->strings.empty()) p->text = def->strings[0];
    }
    Track(p);
    Track(&p->props);
  }
  for (const auto& dc : d->clips()) {
    Clip* c = e->AddClip(dc->name);
    c->props = dc->props;
    c->props.set_kind("clip " + dc->name);
    c->props.String("OfxImageEffectPropPixelDepth", {kBitDepthNone}, false, true);
    c->props.String("OfxImageEffectPropComponents", {kComponentNone}, false, true);
    c->props.String("OfxImageClipPropUnmappedPixelDepth", {kBitDepthNone}, false, true);
    c->props.String("OfxImageClipPropUnmappedComponents", {kComponentNone}, false, true);
    c->props.String("OfxImageEffectPropPreMultiplication", {"OfxImageOpaque"}, false, true);
    c->props.Double("OfxImagePropPixelAspectRatio", {1.0}, false, true);
    c->props.Double("OfxImageEffectPropFrameRange", {0, 100}, false, true);
    c->props.Double("OfxImageEffectPropUnmappedFrameRange", {0, 100}, false, true);
    c->props.Double("OfxImageEffectPropUnmappedFrameRate", {25}, false, true);
    c->props.String("OfxImageClipPropFieldOrder", {kFieldNone}, false, true);
    c->props.Int("OfxImageClipPropConnected", {0}, false, true);
    c->props.Int("OfxImageClipPropContinuousSamples", {0}, false, true);
    Track(c);
    Track(&c->props);
  }
  Effect* raw = e.get();
  Track(raw);
  Track(&raw->props);
  Track(&raw->param_set_ref);
  // Stored before the action runs, so the plug-in's calls during CreateInstance find the instance
  // and every handle already tracked.
  instances_.push_back(std::move(e));
  *out = raw;
  return Action(kActionCreateInstance, raw, nullptr, nullptr);
}

OfxStatus OfxTestHost::DestroyInstance(Effect* instance) {
  const auto it = std::find_if(instances_.begin(), instances_.end(), [&](const auto& e) { return e.get() == instance; });
  // An instance this host does not hold gets BadHandle, and no action is sent.
  if (it == instances_.end()) return kOfxStatErrBadHandle;
  // Runs before untracking, so the plug-in can still use its handles inside DestroyInstance.
  const OfxStatus s = Action(kActionDestroyInstance, instance, nullptr, nullptr);
  Lock lock(lock_);
  for (const auto& p : instance->params()) Untrack(p.get()), Untrack(&p->props);
  for (const auto& c : instance->clips()) Untrack(c.get()), Untrack(&c->props);
  Untrack(instance), Untrack(&instance->props), Untrack(&instance->param_set_ref);
  instances_.erase(it);
  return s;
}

void OfxTestHost::Connect(Effect* instance, const std::string& name, std::shared_ptr<Image> image,
                          OfxRectD canonical_rod) {
  // An unknown clip name is ignored.
  Clip* c = instance->clip(name);
  if (!c) return;
  c->rod = canonical_rod;
  PropertySet& p = c->props;
  // A null image disconnects the clip: depth and components become none, premultiplication becomes
  // unpremultiplied, PAR becomes 1 and connected becomes 0. The rod is stored either way.
  const bool connected = image != nullptr;
  const char* depth = connected ? DepthName(image->depth()) : kBitDepthNone;
  const char* components = connected ? kComponentRGBA : kComponentNone;
  // Redefining these properties also resets their defaults, so a later Reset restores the
  // connected state.
  p.String("OfxImageEffectPropPixelDepth", {depth}, false, true);
  p.String("OfxImageClipPropUnmappedPixelDepth", {depth}, false, true);
  p.String("OfxImageEffectPropComponents", {components}, false, true);
  p.String("OfxImageClipPropUnmappedComponents", {components}, false, true);
  p.String("OfxImageEffectPropPreMultiplication",
           {connected && image->premultiplied ? kPreMultiplied : kUnPreMultiplied}, false, true);
  p.Double("OfxImagePropPixelAspectRatio", {connected ? image->par : 1.0}, false, true);
  p.Int("OfxImageClipPropConnected", {connected ? 1 : 0}, false, true);
  c->image = std::move(image);
}

// All three actions always run, at `time` and at scale 1, and current_time is restored afterward.
OfxStatus OfxTestHost::ChangeParam(Effect* instance, const std::string& name, double time, const char* reason) {
  PropertySet begin("BeginInstanceChanged inArgs");
  begin.String("OfxPropChangeReason", {reason}, false, true).String("OfxImageEffectPropThumbnailRender", {"false"},
                                                                     false, true);
  PropertySet in("InstanceChanged inArgs");
  in.String("OfxPropType", {kTypeParameter}, false, true).String("OfxPropName", {name}, false, true);
  in.String("OfxPropChangeReason", {reason}, false, true).Double("OfxPropTime", {time}, false, true);
  in.Double("OfxImageEffectPropRenderScale", {1, 1}, false, true);
  in.String("OfxImageEffectPropThumbnailRender", {"false"}, false, true);
  PropertySet end("EndInstanceChanged inArgs");
  end.String("OfxPropChangeReason", {reason}, false, true);
  const double previous_time = current_time;
  current_time = time;
  t_scale_x = t_scale_y = 1;
  OfxStatus s = Action(kActionBeginInstanceChanged, instance, &begin, nullptr);
  const OfxStatus changed = Action(kActionInstanceChanged, instance, &in, nullptr);
  const OfxStatus end_status = Action(kActionEndInstanceChanged, instance, &end, nullptr);
  current_time = previous_time;
  if (in_edit) Misuse("instanceChanged returned inside an edit (no paramEditEnd)");
  // Cleared so that an edit left open does not carry into the next change.
  in_edit = false;
  // A failing Begin wins, then a failing End, and otherwise instanceChanged's own status is
  // returned. ReplyDefault from Begin or End counts as success, so OK, ReplyDefault, OK returns
  // ReplyDefault.
  if (s != kOfxStatOK && s != kOfxStatReplyDefault) return s;
  if (end_status != kOfxStatOK && end_status != kOfxStatReplyDefault) return end_status;
  return changed;
}

OfxStatus OfxTestHost::GetClipPreferences(Effect* instance, PropertySet* out) {
  for (const auto& c : instance->clips()) {
    // The out arguments are prefilled from each clip's current properties, named by property and
    // clip, for example OfxImageClipPropDepth_Source.
    out->String("OfxImageClipPropComponents_" + c->name, {c->props.GetString("OfxImageEffectPropComponents")});
    out->String("OfxImageClipPropDepth_" + c->name, {c->props.GetString("OfxImageEffectPropPixelDepth")});
    out->Double("OfxImageClipPropPAR_" + c->name, {c->props.GetDouble("OfxImagePropPixelAspectRatio")});
    // The output clip gets no colourspace entry. Every other clip gets an empty variable one.
    if (c->name != kOutputClip) out->String("OfxImageClipPropPreferredColourspaces_" + c->name, {}, true);
  }
  out->Double("OfxImageEffectPropFrameRate", {25});
  out->String("OfxImageClipPropFieldOrder", {kFieldNone});
  out->String("OfxImageEffectPropPreMultiplication", {kUnPreMultiplied});
  out->Int("OfxImageClipPropContinuousSamples", {0});
  out->Int("OfxImageEffectFrameVarying", {0});
  return Action(kActionGetClipPreferences, instance, nullptr, out);
}

OfxStatus OfxTestHost::GetRegionOfDefinition(Effect* instance, double time, double sx, double sy, OfxRectD* rod) {
  PropertySet in("GetRegionOfDefinition inArgs");
  in.Double("OfxPropTime", {time}, false, true).Double("OfxImageEffectPropRenderScale", {sx, sy}, false, true);
  in.String("OfxImageEffectPropThumbnailRender", {"false"}, false, true);
  const Clip* source = instance->clip(kSourceClip);
  // The out argument is prefilled with the source clip's rod, or zeros when there is no source
  // clip.
  const OfxRectD d = source ? source->rod : OfxRectD{0, 0, 0, 0};
  PropertySet out("GetRegionOfDefinition outArgs");
  out.Double("OfxImageEffectPropRegionOfDefinition", {d.x1, d.y1, d.x2, d.y2});
  // The thread's scale is set so that suite calls inside the action see it.
  t_scale_x = sx, t_scale_y = sy;
  const OfxStatus s = Action(kActionGetRegionOfDefinition, instance, &in, &out);
  const std::vector<double> v = out.Doubles("OfxImageEffectPropRegionOfDefinition");
  // The result is written only if the plug-in left four values. The action's status is returned
  // either way.
  if (v.size() == 4) *rod = {v[0], v[1], v[2], v[3]};
  return s;
}

namespace {
PropertySet SequenceArgs(const char* kind, double time, double sx, double sy) {
  PropertySet in(kind);
  // A one-frame sequence whose range starts and ends at `time`.
  in.Double("OfxImageEffectPropFrameRange", {time, time}, false, true);
  in.Double("OfxImageEffectPropFrameStep", {1}, false, true);
  in.Int("OfxPropIsInteractive", {0}, false, true);
  in.Double("OfxImageEffectPropRenderScale", {sx, sy}, false, true);
  in.Int("OfxImageEffectPropSequentialRenderStatus", {0}, false, true);
  in.Int("OfxImageEffectPropInteractiveRenderStatus", {0}, false, true);
  in.String("OfxImageEffectPropNoSpatialAwareness", {"false"}, false, true);
  in.String("OfxImageEffectPropThumbnailRender", {"false"}, false, true);
  return in;
}
}  // namespace

OfxStatus OfxTestHost::Render(Effect* instance, double time, double sx, double sy, OfxRectI window) {
  t_scale_x = sx, t_scale_y = sy;
  PropertySet begin = SequenceArgs("BeginSequenceRender inArgs", time, sx, sy);
  PropertySet in("Render inArgs");
  in.Double("OfxPropTime", {time}, false, true);
  in.String("OfxImageEffectPropFieldToRender", {kFieldNone}, false, true);
  in.Int("OfxImageEffectPropRenderWindow", {window.x1, window.y1, window.x2, window.y2}, false, true);
  in.Double("OfxImageEffectPropRenderScale", {sx, sy}, false, true);
  in.Int("OfxImageEffectPropSequentialRenderStatus", {0}, false, true);
  in.Int("OfxImageEffectPropInteractiveRenderStatus", {0}, false, true);
  in.Int("OfxImageEffectPropRenderQualityDraft", {0}, false, true);
  in.String("OfxImageEffectPropNoSpatialAwareness", {"false"}, false, true);
  in.String("OfxImageEffectPropThumbnailRender", {"false"}, false, true);
  PropertySet end = SequenceArgs("EndSequenceRender inArgs", time, sx, sy);
  OfxStatus s = Action(kActionBeginSequenceRender, instance, &begin, nullptr);
  // A failing Begin stops the call before Render.
  if (s != kOfxStatOK && s != kOfxStatReplyDefault) return s;
  {
    Lock lock(lock_);
    // The in-flight count lets the image-leak check run only when the last concurrent render ends.
    ++renders_in_flight_;
  }
  const OfxStatus rendered = Action(kActionRender, instance, &in, nullptr);
  {
    // Images still held once no render runs were kept past their action.
    Lock lock(lock_);
    if (--renders_in_flight_ == 0 && images_outstanding != 0)
      Misuse("Render returned with " + std::to_string(images_outstanding) + " images held");
  }
  // End runs even when Render failed.
  s = Action(kActionEndSequenceRender, instance, &end, nullptr);
  // Render's status takes precedence, and an End that answers ReplyDefault becomes OK.
  if (rendered != kOfxStatOK) return rendered;
  return s == kOfxStatReplyDefault ? kOfxStatOK : s;
}

OfxStatus OfxTestHost::IsIdentity(Effect* instance, double time, double sx, double sy, OfxRectI window,
                                  std::string* clip, double* identity_time) {
  t_scale_x = sx, t_scale_y = sy;
  PropertySet in("IsIdentity inArgs");
  in.Double("OfxPropTime", {time}, false, true);
  in.String("OfxImageEffectPropFieldToRender", {kFieldNone}, false, true);
  in.Int("OfxImageEffectPropRenderWindow", {window.x1, window.y1, window.x2, window.y2}, false, true);
  in.Double("OfxImageEffectPropRenderScale", {sx, sy}, false, true);
  in.String("OfxImageEffectPropThumbnailRender", {"false"}, false, true);
  PropertySet out("IsIdentity outArgs");
  // Prefilled with an empty clip name and the input time, so an effect that does not answer reads
  // as no identity clip at that time.
  out.String("OfxPropName", {""}).Double("OfxPropTime", {time});
  const OfxStatus s = Action(kActionIsIdentity, instance, &in, &out);
  // Both outputs are read whatever the action answered.
  if (clip) *clip = out.GetString("OfxPropName");
  if (identity_time) *identity_time = out.GetDouble("OfxPropTime");
  return s;
}

OfxStatus OfxTestHost::DrawOverlay(Effect* instance, int version, double time, double sx, double sy) {
  // The entry point is read from the instance's overlay pointer for the chosen version. A null
  // entry answers MissingHostFeature.
  const char* prop = version == 2 ? "OfxImageEffectPluginPropOverlayInteractV2" : "OfxImageEffectPluginPropOverlayInteractV1";
  auto* entry = reinterpret_cast<OfxPluginEntryPoint*>(instance->props.GetPointer(prop));
  if (!entry) return kOfxStatErrMissingHostFeature;
  // Mirrors Action, but calls the overlay entry with no outArgs.
  const auto call = [&](const char* action, Interact* handle, PropertySet* in) {
    std::string previous;
    {
      Lock lock(lock_);
      previous = t_action;
      t_action = action;
      if (in) Track(in);
    }
    const OfxStatus s = entry(action, handle, reinterpret_cast<OfxPropertySetHandle>(in), nullptr);
    Lock lock(lock_);
    if (in) Untrack(in);
    t_action = previous;
    return s;
  };
  auto descriptor = std::make_unique<Interact>();
  descriptor->props.set_kind("interact descriptor");
  descriptor->props.Int("OfxInteractPropHasAlpha", {1}, false, true).Int("OfxInteractPropBitDepth", {8}, false, true);
  Track(descriptor.get());
  Track(&descriptor->props);
  // Describe receives the descriptor interact. The instance copies the descriptor's properties
  // afterward, so values set during Describe carry over.
  OfxStatus s = call(kActionDescribe, descriptor.get(), nullptr);
  auto inst = std::make_unique<Interact>();
  inst->effect = instance;
  inst->props = descriptor->props;
  inst->props.set_kind("interact instance");
  inst->props.Pointer("OfxPropEffectInstance", instance, true).Pointer("OfxPropInstanceData", nullptr);
  inst->props.Double("OfxInteractPropPixelScale", {1, 1}, false, true);
  inst->props.Double("OfxInteractPropBackgroundColour", {0, 0, 0}, false, true);
  inst->props.Double("OfxInteractPropSuggestedColour", {1, 1, 1}, false, true);
  inst->props.String("OfxInteractPropSlaveToParam", {}, true);
  Track(inst.get());
  Track(&inst->props);
  // Create runs only if Describe answered OK or ReplyDefault, and Draw only if Create did.
  if (s == kOfxStatOK || s == kOfxStatReplyDefault) s = call(kActionCreateInstance, inst.get(), nullptr);
  if (s == kOfxStatOK || s == kOfxStatReplyDefault) {
    PropertySet in("Draw inArgs");
    in.Pointer("OfxPropEffectInstance", instance, true);
    if (version == 2) in.Pointer("OfxInteractPropDrawContext", draw_context(), true);
    in.Double("OfxInteractPropPixelScale", {1, 1}, false, true);
    in.Double("OfxInteractPropBackgroundColour", {0, 0, 0}, false, true);
    in.Double("OfxPropTime", {time}, false, true);
    in.Double("OfxImageEffectPropRenderScale", {sx, sy}, false, true);
    // Only a version 2 draw enables the draw suite, so draw suite calls during a version 1 draw
    // are logged.
    drawing = version == 2;
    s = call(kInteractActionDraw, inst.get(), &in);
    drawing = false;
    const OfxStatus destroyed = call(kActionDestroyInstance, inst.get(), nullptr);
    // Destroy always follows Draw. Its failure replaces the status only when Draw answered OK.
    if (s == kOfxStatOK && destroyed != kOfxStatOK && destroyed != kOfxStatReplyDefault) s = destroyed;
  }
  Lock lock(lock_);
  // Both interacts are untracked and then freed by their unique_ptrs, so any handle kept by the
  // plug-in later fails validation.
  Untrack(inst.get()), Untrack(&inst->props), Untrack(descriptor.get()), Untrack(&descriptor->props);
  return s;
}

}  // namespace smeartrace::ofx_host
