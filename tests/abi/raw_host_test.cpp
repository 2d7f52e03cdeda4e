// The built module driven the way the host drives it, with none of our own declarations of the
// host interface: every record is a zeroed byte buffer the size the host allocates, every field is
// written and read with memcpy at the host's measured layout, every suite is a table of function
// pointers at the host's slot positions, and the callbacks are plain functions taking fixed-width
// integers. A field our declarations place anywhere but where the host does shows up here as a
// wrong value, a wrong pixel or an unbalanced suite.
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "smeartrace_engine.h"

// The debug channel the module looks for in the program that loads it.
extern "C" __attribute__((visibility("default"))) void OutputDebugStringA(const char* text);

namespace {

// ---------------------------------------------------------------------------------------------
// The host's measured layout.

// Byte offset of slot `position` (from 1) of a function table.
constexpr std::size_t Slot(int position) { return 8 * static_cast<std::size_t>(position - 1); }

namespace in_data {
// The input record is 408 bytes. Callbacks and handles in it are 8-byte pointers, and every offset
// below is the first byte of one field, written and read only through memcpy.
constexpr std::size_t kSize = 408;
// The first nine fields, 8 bytes apart, are the interaction callbacks. MakeInData gives each one a
// real callback or a trap numbered by its position from 1.
constexpr std::size_t kCheckoutParam = 0;
constexpr std::size_t kCheckinParam = 8;
constexpr std::size_t kAddParam = 16;
constexpr std::size_t kAbort = 24;
constexpr std::size_t kProgress = 32;
constexpr std::size_t kRegisterUi = 40;
constexpr std::size_t kCheckoutLayerAudio = 48;
constexpr std::size_t kCheckinLayerAudio = 56;
constexpr std::size_t kGetAudioData = 64;
// The opaque handle the module must pass back to each callback; every recorded call is compared
// against EffectRef().
constexpr std::size_t kEffectRef = 184;
constexpr std::size_t kQuality = 192;
// The host version is two 16-bit fields, at 196 and 198.
constexpr std::size_t kVersionMajor = 196;
constexpr std::size_t kVersionMinor = 198;
constexpr std::size_t kApplId = 204;
constexpr std::size_t kNumParams = 208;
constexpr std::size_t kCurrentTime = 224;
constexpr std::size_t kTimeStep = 228;
constexpr std::size_t kTotalTime = 232;
constexpr std::size_t kLocalTimeStep = 236;
// A rectangle of four 32-bit fields. Only the third and fourth (at +8 and +12) get the width and
// height; the first two stay zero.
constexpr std::size_t kTimeScale = 240;
constexpr std::size_t kWidth = 252;
constexpr std::size_t kHeight = 256;
constexpr std::size_t kExtentHint = 260;
// Numerator and denominator pairs. Only the X pair varies through HostFrame; Y and the pixel ratio
// are always 1/1.
constexpr std::size_t kDownsampleXNum = 284;
constexpr std::size_t kDownsampleXDen = 288;
constexpr std::size_t kDownsampleYNum = 292;
constexpr std::size_t kDownsampleYDen = 296;
constexpr std::size_t kPixelRatioNum = 300;
constexpr std::size_t kPixelRatioDen = 304;
// The basic suite table. It is the module's only route to AcquireSuite, and through it to every
// other suite.
constexpr std::size_t kPicaBasic = 384;
}  // namespace in_data

namespace out_data {
// The module may write only the version at 0, the parameter count at 48, the flags at 96 and 400,
// and the message at 100. The tests check that every other byte keeps the fill pattern.
constexpr std::size_t kSize = 408;
constexpr std::size_t kMyVersion = 0;
constexpr std::size_t kName = 4;
constexpr std::size_t kNumParams = 48;
constexpr std::size_t kOutFlags = 96;
// HostSprintf bounds its output by this size, the length of the message field.
constexpr std::size_t kReturnMsg = 100;
constexpr std::size_t kReturnMsgSize = 256;
constexpr std::size_t kOutFlags2 = 400;
}  // namespace out_data

namespace param {
// Each parameter record is 176 bytes. The per-type data sits in a union starting at byte 56, so
// the offsets below overlap between types.
constexpr std::size_t kSize = 176;
constexpr std::size_t kId = 0;
constexpr std::size_t kUiFlags = 4;
constexpr std::size_t kUiWidth = 8;
constexpr std::size_t kUiHeight = 10;
constexpr std::size_t kType = 12;
constexpr std::size_t kName = 16;
constexpr std::size_t kNameSize = 32;
constexpr std::size_t kFlags = 48;
constexpr std::size_t kUnused = 52;
constexpr std::size_t kUnion = 56;
// The layer world, held by value in the union (a world record starting at kUnion).
constexpr std::size_t kLayerFlags = kUnion + 16;
// The layer's world is held by value inside the union, so each world field sits at its world::
// offset plus kUnion; for example, the data pointer is at 56 + 24 = 80.
constexpr std::size_t kLayerData = kUnion + 24;
constexpr std::size_t kLayerRowbytes = kUnion + 32;
constexpr std::size_t kLayerWidth = kUnion + 36;
constexpr std::size_t kLayerHeight = kUnion + 40;
constexpr std::size_t kLayerExtentHint = kUnion + 44;
// Float slider.
constexpr std::size_t kFloatValue = kUnion + 0;
// The float slider's current value at kUnion + 0 is an 8-byte double; HostParams writes the
// Controls doubles there, and ExpectedRecordFor masks 8 bytes.
constexpr std::size_t kFloatValidMin = kUnion + 48;
constexpr std::size_t kFloatValidMax = kUnion + 52;
constexpr std::size_t kFloatSliderMin = kUnion + 56;
constexpr std::size_t kFloatSliderMax = kUnion + 60;
constexpr std::size_t kFloatDefault = kUnion + 64;
constexpr std::size_t kFloatPrecision = kUnion + 68;
// Integer slider.
constexpr std::size_t kSliderValue = kUnion + 0;
// The integer slider's value at kUnion + 0 is 32 bits wide, so ExpectedRecordFor masks 4 bytes for
// it.
constexpr std::size_t kSliderValidMin = kUnion + 68;
constexpr std::size_t kSliderValidMax = kUnion + 72;
constexpr std::size_t kSliderSliderMin = kUnion + 76;
constexpr std::size_t kSliderSliderMax = kUnion + 80;
constexpr std::size_t kSliderDefault = kUnion + 84;
// Checkbox.
constexpr std::size_t kCheckValue = kUnion + 0;
// The default is a single byte. At kCheckLabel is an 8-byte pointer to a second label, which
// AddParam follows only while the record is being offered.
constexpr std::size_t kCheckDefault = kUnion + 4;
constexpr std::size_t kCheckLabel = kUnion + 8;
// Path.
constexpr std::size_t kPathId = kUnion + 0;
// A path control expects both its id and its default to stay zero at set-up.
constexpr std::size_t kPathDefault = kUnion + 8;
}  // namespace param

namespace world {
// A world record is 120 bytes. OutputWorld fills only the flags, data pointer, row bytes, size and
// extent, and leaves the rest zero.
constexpr std::size_t kSize = 120;
constexpr std::size_t kFlags = 16;
constexpr std::size_t kData = 24;
constexpr std::size_t kRowbytes = 32;
constexpr std::size_t kWidth = 36;
constexpr std::size_t kHeight = 40;
constexpr std::size_t kExtentHint = 44;
}  // namespace world

// PathVertexInfo writes these six doubles one after another at 8-byte steps, in the order listed.
constexpr std::size_t kVertexSize = 48;  // six doubles: x, y, tan_in_x, tan_in_y, tan_out_x, tan_out_y

// Commands.
constexpr int32_t kCmdAbout = 0;
// The gaps in the numbering are commands this test never sends.
constexpr int32_t kCmdGlobalSetup = 1;
constexpr int32_t kCmdGlobalSetdown = 3;
constexpr int32_t kCmdParamsSetup = 4;
constexpr int32_t kCmdSequenceSetup = 5;
constexpr int32_t kCmdSequenceSetdown = 8;
constexpr int32_t kCmdFrameSetup = 10;
constexpr int32_t kCmdRender = 11;
constexpr int32_t kCmdFrameSetdown = 12;

// Parameter types.
constexpr int32_t kTypeLayer = 0;
// Only the types the module declares are listed, plus the layer type of record 0.
constexpr int32_t kTypeSlider = 1;
constexpr int32_t kTypeCheckbox = 4;
constexpr int32_t kTypeFloatSlider = 10;
constexpr int32_t kTypePath = 12;

// GetPixelFormat answers with g_host.pixel_format, and RenderFrame picks one of these two from the
// depth under test.
constexpr int32_t kPixelFormatArgb32 = 0x62677261;  // 'argb'
constexpr int32_t kPixelFormatArgb64 = 0x36316561;  // 'ae16'
// Deep marks a 16-bit world; writeable marks the output world.
constexpr int32_t kWorldFlagDeep = 1;
constexpr int32_t kWorldFlagWriteable = 2;
// What every callback returns for a null argument and what every trap returns, so a module that
// reaches either one sees a failure code.
constexpr int32_t kBadCallbackParam = 516;
// AcquireSuite also logs the refusal in g_host.refused, which ExpectNothingUnexpected requires to
// be empty.
constexpr int32_t kSuiteNotFound = 0x53214664;  // any non-zero answer refuses a suite

constexpr int32_t kApplIdCompositor = 0x46585443;     // 'FXTC'
// Under this id the About test expects no message to be formatted and no byte of the output record
// to change.
constexpr int32_t kApplIdNoAboutMessage = 0x50724D72;  // 'PrMr'

// The module's parameter list: the input layer, then the controls in the order they are added.
constexpr int kParamMask = 1;
// Index 0 is the input layer, so the controls run from 1 in the order the module adds them.
constexpr int kParamBlurAmount = 2;
constexpr int kParamStartBlur = 3;
constexpr int kParamEndBlur = 4;
constexpr int kParamStartFallOff = 5;
constexpr int kParamEndFallOff = 6;
constexpr int kParamSmoothness = 7;
constexpr int kParamTaper = 8;
constexpr int kParamSamples = 9;
constexpr int kParamDynamicSampling = 10;
constexpr int kParamReverse = 11;
constexpr int kParamBidirectional = 12;
constexpr int kParamIgnoreAlpha = 13;
// The layer plus 13 controls. The same count goes into the input record and is expected back from
// parameter set-up.
constexpr int kParamCount = 14;

// ---------------------------------------------------------------------------------------------
// Byte records.

template <std::size_t N>
struct alignas(8) Record {
  // Value-initialised to zero, so any field a test does not set reads as zero, the way a host's
  // zeroed allocation would.
  std::array<unsigned char, N> bytes{};
  unsigned char* data() { return bytes.data(); }
  const unsigned char* data() const { return bytes.data(); }
};
using InData = Record<in_data::kSize>;
using OutData = Record<out_data::kSize>;
using ParamRecord = Record<param::kSize>;
using WorldRecord = Record<world::kSize>;

template <class T>
void PutAt(unsigned char* base, std::size_t offset, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(base + offset, &value, sizeof value);
}

template <class T>
T GetAt(const unsigned char* base, std::size_t offset) {
  static_assert(std::is_trivially_copyable_v<T>);
  T value;
  std::memcpy(&value, base + offset, sizeof value);
  return value;
}

template <class T, std::size_t N>
void Put(Record<N>& record, std::size_t offset, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  ASSERT_LE(offset + sizeof value, N);
  PutAt(record.data(), offset, value);
}

template <class T, std::size_t N>
T Get(const Record<N>& record, std::size_t offset) {
  EXPECT_LE(offset + sizeof(T), N);
  return GetAt<T>(record.data(), offset);
}

template <std::size_t N>
void PutText(Record<N>& record, std::size_t offset, const char* text) {
  std::memcpy(record.data() + offset, text, std::strlen(text) + 1);
}

// A function pointer as the 8 bytes a table holds.
template <class Fn>
void PutFunction(unsigned char* base, std::size_t offset, Fn* fn) {
  // Table slots are 8 bytes, so this compiles only where a function pointer is 8 bytes wide.
  static_assert(sizeof fn == 8);
  std::memcpy(base + offset, &fn, sizeof fn);
}

// ---------------------------------------------------------------------------------------------
// What the host saw.

struct AddedParam {
  // What one AddParam call delivered. The record is a copy taken during the call.
  void* effect_ref;
  int32_t index;
  ParamRecord record;
  bool has_label;
  std::string label;  // the checkbox's second label, read while the record is offered
};

struct Checkout {
  // The arguments of one path checkout, exactly as received.
  void* effect_ref;
  uint32_t path_id;
  int32_t what_time;
  int32_t time_step;
  uint32_t time_scale;
};

struct Checkin {
  // The arguments of one checkin. `changed` is expected to be 0, and outline is expected to be the
  // pointer handed out at checkout.
  void* effect_ref;
  uint32_t path_id;
  unsigned char changed;
  void* outline;
};

struct PathCall {  // a path data question
  void* effect_ref;
  void* outline;
  int32_t which;  // -1 for the segment count
};

struct ProgressCall {
  // One progress report. The render checks want total 100 and current in 0..100, never decreasing
  // and ending at 100.
  void* effect_ref;
  int32_t current;
  int32_t total;
};

using SuiteKey = std::pair<std::string, int32_t>;

struct HostLog {
  // registration
  int registrations = 0;
  void* registration_record = nullptr;
  std::string name, match_name, category, entry_point;
  int32_t kind = 0, api_major = 0, api_minor = 0, reserved_info = 0;
  // commands
  std::vector<AddedParam> added;
  // Counted per (name, version) pair, so requiring the two maps to be equal means every acquire
  // was matched by exactly one release.
  std::map<SuiteKey, int> acquired, released;
  std::vector<SuiteKey> refused;
  // The buffers passed to the formatter; the About test compares the first one with the output
  // record's message field.
  std::vector<char*> sprintf_targets;
  std::vector<const void*> format_queries;
  std::vector<Checkout> checkouts;
  std::vector<Checkin> checkins;
  std::vector<PathCall> path_calls;
  std::vector<ProgressCall> progress;
  std::vector<std::string> debug_lines;
  std::vector<int> traps;  // table slots the module was not expected to call
  // what the host answers
  int32_t pixel_format = kPixelFormatArgb32;
  // CheckoutPath hands out the outline only for this id, and only when vertices is non-empty;
  // otherwise it succeeds with a null outline.
  uint32_t path_id = 0;  // the one path the layer has
  std::vector<std::array<double, 6>> vertices;
};

// Global because the callbacks are plain functions with no user-data argument to carry a pointer
// to the log.
HostLog g_host;

// An opaque host object for each handle the module passes back.
unsigned char g_effect_instance[64];
// Only its address matters; RegisterEffect records the record pointer, and the test compares it
// with this array.
unsigned char g_registration_record[32];
// Outline() is this array's address. The path data callbacks refuse any other outline pointer, so
// a wrong pointer gets kBadCallbackParam.
unsigned char g_path_outline[16];
void* EffectRef() { return g_effect_instance; }
void* Outline() { return g_path_outline; }

}  // namespace

// Each call becomes one entry, with null kept as "(null)". A render is expected to produce exactly
// two: a prefix line and the format line.
extern "C" __attribute__((visibility("default"))) void OutputDebugStringA(const char* text) {
  g_host.debug_lines.emplace_back(text ? text : "(null)");
}

namespace {

// ---------------------------------------------------------------------------------------------
// The host's callbacks.

// A slot nobody should call: a table holds it wherever the module has no business.
template <int Id>
int32_t Unexpected() {
  // Each Id is its own instantiation and so its own function, which means the recorded number
  // tells which table and which slot was called.
  g_host.traps.push_back(Id);
  return kBadCallbackParam;
}

// Trap numbers: table * 100 + slot.
constexpr int kTrapInteract = 0;
// Each base is added to a slot position counted from 1; for example, the ANSI suite's third slot
// records 503, and the interaction abort callback records 4.
constexpr int kTrapBasic = 100;
constexpr int kTrapWorld = 200;
constexpr int kTrapQuery = 300;
constexpr int kTrapData = 400;
constexpr int kTrapAnsi = 500;

// The parameters follow the registration callback's order: record, four strings, kind, API major
// and minor, reserved info.
int32_t RegisterEffect(void* record, const unsigned char* name, const unsigned char* match_name,
                       const unsigned char* category, const unsigned char* entry_point, int32_t kind,
                       int32_t api_major, int32_t api_minor, int32_t reserved_info) {
  // A null string is recorded as "(null)", so a missing string fails its comparison with readable
  // output instead of crashing.
  const auto text = [](const unsigned char* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : "(null)"; };
  ++g_host.registrations;
  g_host.registration_record = record;
  g_host.name = text(name);
  g_host.match_name = text(match_name);
  g_host.category = text(category);
  g_host.entry_point = text(entry_point);
  g_host.kind = kind;
  g_host.api_major = api_major;
  g_host.api_minor = api_minor;
  g_host.reserved_info = reserved_info;
  return 0;
}

// The whole 176-byte record is copied during the call, so later changes to the module's definition
// buffer do not affect what the test checks.
int32_t AddParam(void* effect_ref, int32_t index, void* def) {
  AddedParam added{effect_ref, index, {}, false, {}};
  // A null definition is refused before anything is logged, so it shows up as a missing entry in
  // g_host.added.
  if (!def) return kBadCallbackParam;
  std::memcpy(added.record.data(), def, param::kSize);
  // Only a checkbox carries the label pointer. It is read now, while the module still owns the
  // string.
  if (GetAt<int32_t>(added.record.data(), param::kType) == kTypeCheckbox) {
    if (const auto* label = GetAt<const char*>(added.record.data(), param::kCheckLabel)) {
      added.has_label = true;
      added.label = label;
    }
  }
  g_host.added.push_back(std::move(added));
  return 0;
}

int32_t Progress(void* effect_ref, int32_t current, int32_t total) {
  // Logs every report and always answers success, so the module is never told to stop.
  g_host.progress.push_back({effect_ref, current, total});
  return 0;
}

// Basic suite.
struct OfferedSuite {
  // An offered suite: name and version must both match for the table to be handed out.
  const char* name;
  int32_t version;
  const unsigned char* table;
};
std::vector<OfferedSuite>& Offered() {
  // A function-local static, so it is constructed before Suites() assigns to it, whatever order
  // globals are initialised in.
  static std::vector<OfferedSuite> offered;
  return offered;
}

int32_t AcquireSuite(const char* name, int32_t version, const void** suite) {
  // A null name or out-pointer is refused outright and is not logged as a refusal.
  if (!name || !suite) return kBadCallbackParam;
  for (const OfferedSuite& s : Offered()) {
    // Name and version must both match exactly; asking for another version of an offered suite is
    // logged as refused.
    if (std::strcmp(s.name, name) == 0 && s.version == version) {
      ++g_host.acquired[{name, version}];
      *suite = s.table;
      return 0;
    }
  }
  // A refusal also nulls the out-pointer, so a module that ignores the error cannot use a stale
  // table.
  g_host.refused.emplace_back(name, version);
  *suite = nullptr;
  return kSuiteNotFound;
}

int32_t ReleaseSuite(const char* name, int32_t version) {
  // Releases are counted even for suites never acquired, so an extra release makes the two maps
  // differ.
  if (!name) return kBadCallbackParam;
  ++g_host.released[{name, version}];
  return 0;
}

// World suite.
int32_t GetPixelFormat(const void* world, int32_t* format) {
  // The world pointer is logged before the null check, so RenderFrame can confirm the module asked
  // about the output record.
  g_host.format_queries.push_back(world);
  if (!format) return kBadCallbackParam;
  *format = g_host.pixel_format;
  return 0;
}

// Path query suite.
int32_t CheckoutPath(void* effect_ref, uint32_t path_id, int32_t what_time, int32_t time_step, uint32_t time_scale,
                     void** outline) {
  // The call is logged before any check, so even a refused checkout is visible to the tests.
  g_host.checkouts.push_back({effect_ref, path_id, what_time, time_step, time_scale});
  // A missing out-pointer is refused. An unknown id instead succeeds with a null outline.
  if (!outline) return kBadCallbackParam;
  *outline = path_id == g_host.path_id && !g_host.vertices.empty() ? Outline() : nullptr;
  return 0;
}

int32_t CheckinPath(void* effect_ref, uint32_t path_id, unsigned char changed, void* outline) {
  // Checkins are only logged; the checks on them are in ExpectRenderedFrameTalkedToTheHost.
  g_host.checkins.push_back({effect_ref, path_id, changed, outline});
  return 0;
}

// Path data suite.
int32_t PathNumSegments(void* effect_ref, void* outline, int32_t* segments) {
  // which is -1 marks the count question. The answer is the vertex count minus one; for example,
  // the two-vertex path across the image has 1 segment.
  g_host.path_calls.push_back({effect_ref, outline, -1});
  if (!segments || outline != Outline()) return kBadCallbackParam;
  *segments = static_cast<int32_t>(g_host.vertices.size()) - 1;
  return 0;
}

int32_t PathVertexInfo(void* effect_ref, void* outline, int32_t which, void* vertex) {
  // Valid indices run from 0 to the vertex count minus one, which is 0 through the segment count;
  // for the path across the image that is 0 and 1.
  g_host.path_calls.push_back({effect_ref, outline, which});
  if (!vertex || outline != Outline() || which < 0 || which >= static_cast<int32_t>(g_host.vertices.size()))
    return kBadCallbackParam;
  auto* out = static_cast<unsigned char*>(vertex);
  const auto& v = g_host.vertices[static_cast<std::size_t>(which)];
  // The six doubles are written in order: position, incoming handle, outgoing handle.
  for (std::size_t i = 0; i < kVertexSize / 8; ++i) PutAt(out, 8 * i, v[i]);
  return 0;
}

// ANSI suite.
int HostSprintf(char* buffer, const char* format, ...) {
  // The buffer is logged first so the About test can check where the message was written.
  g_host.sprintf_targets.push_back(buffer);
  if (!buffer || !format) return -1;
  va_list args;
  va_start(args, format);
  // Bounded by the message field's size, so formatting can never run past the output record's
  // message field.
  const int written = std::vsnprintf(buffer, out_data::kReturnMsgSize, format, args);
  va_end(args);
  return written;
}

// ---------------------------------------------------------------------------------------------
// The suite tables, built once: every slot filled, the ones the module may use with the real thing.

template <std::size_t Slots, int Trap, int... Positions>
std::array<unsigned char, 8 * Slots> TrapTable(std::integer_sequence<int, Positions...>) {
  // The table starts zeroed, then the fold expression fills every slot with its own trap; for
  // example, Slots 3 with Trap 200 puts traps 201, 202 and 203 at offsets 0, 8 and 16.
  std::array<unsigned char, 8 * Slots> table{};
  (PutFunction(table.data(), Slot(Positions + 1), &Unexpected<Trap + Positions + 1>), ...);
  return table;
}

template <std::size_t Slots, int Trap>
struct alignas(8) SuiteTable {
  // The member initializer fills every slot with a trap before Suites() puts the real callbacks
  // in. Eight-byte alignment keeps each pointer slot naturally aligned.
  std::array<unsigned char, 8 * Slots> bytes = TrapTable<Slots, Trap>(std::make_integer_sequence<int, Slots>{});
};

// Only the slots the module is expected to use get real callbacks. Any other slot it calls logs a
// trap that ExpectNothingUnexpected reports.
struct Suites {
  SuiteTable<7, kTrapBasic> basic;
  SuiteTable<3, kTrapWorld> world;
  SuiteTable<4, kTrapQuery> query;
  SuiteTable<11, kTrapData> data;
  SuiteTable<19, kTrapAnsi> ansi;

  Suites() {
    // Slot numbers count from 1, as Slot() takes them: acquire is the first slot of the basic
    // suite and release the second.
    PutFunction(basic.bytes.data(), Slot(1), &AcquireSuite);
    PutFunction(basic.bytes.data(), Slot(2), &ReleaseSuite);
    PutFunction(world.bytes.data(), Slot(3), &GetPixelFormat);
    PutFunction(query.bytes.data(), Slot(3), &CheckoutPath);
    PutFunction(query.bytes.data(), Slot(4), &CheckinPath);
    PutFunction(data.bytes.data(), Slot(2), &PathNumSegments);
    PutFunction(data.bytes.data(), Slot(3), &PathVertexInfo);
    PutFunction(ansi.bytes.data(), Slot(16), &HostSprintf);
    // The basic suite itself is not in this list, because it reaches the module through the input
    // record and registration. Only these four name and version pairs can be acquired.
    Offered() = {{"PF World Suite", 2, world.bytes.data()},
                 {"PF Path Query Suite", 1, query.bytes.data()},
                 {"PF Path Data Suite", 1, data.bytes.data()},
                 {"PF ANSI Suite", 1, ansi.bytes.data()}};
  }
};

Suites& HostSuites() {
  // Built once per process, so the tables keep one address for every command and test, and the
  // module can hold their pointers between calls.
  static Suites suites;
  return suites;
}

// ---------------------------------------------------------------------------------------------
// The loaded module.

using RegistrationCallback = int32_t (*)(void*, const unsigned char*, const unsigned char*, const unsigned char*,
                                         const unsigned char*, int32_t, int32_t, int32_t, int32_t);
using RegistrationEntry = int32_t (*)(void*, RegistrationCallback, void*, const char*, const char*);
using CommandEntry = int32_t (*)(int32_t, void*, void*, void**, void*, void*);

struct Module {
  // handle is null when dlopen fails. The two entry points stay null when their symbol is absent.
  void* handle = nullptr;
  RegistrationEntry registration = nullptr;
  CommandEntry effect_main = nullptr;
};

Module& LoadedModule() {
  // The module is loaded once per process and never unloaded, so every test drives the same loaded
  // module.
  static Module module = [] {
    Module m;
    // RTLD_NOW resolves every import at load time, so an unresolved symbol, such as a missing
    // OutputDebugStringA, fails here and SetUp reports it through dlerror.
    m.handle = dlopen(SMEARTRACE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!m.handle) return m;
    // memcpy moves the object pointer from dlsym into a function pointer without a direct cast
    // between the two kinds.
    if (void* symbol = dlsym(m.handle, "PluginDataEntryFunction")) std::memcpy(&m.registration, &symbol, 8);
    if (void* symbol = dlsym(m.handle, "EffectMain")) std::memcpy(&m.effect_main, &symbol, 8);
    return m;
  }();
  return module;
}

// The host's input record: every callback and every value a host sets, the rest zero.
struct HostFrame {
  // Defaults for about, set-up and command tests. Width and height stay 0 unless a render test
  // sets them.
  int32_t appl_id = kApplIdCompositor;
  int32_t current_time = 0;
  int32_t time_step = 1;
  uint32_t time_scale = 24;
  int32_t downsample_num = 1;
  int32_t downsample_den = 1;
  int32_t width = 0;
  int32_t height = 0;
};

InData MakeInData(const HostFrame& frame = {}) {
  Suites& suites = HostSuites();
  InData in;
  unsigned char* p = in.data();
  // Interaction slots that are not used are traps numbered by position: checkout 1, checkin 2,
  // abort 4, UI 6, audio 7 to 9.
  PutFunction(p, in_data::kCheckoutParam, &Unexpected<kTrapInteract + 1>);
  PutFunction(p, in_data::kCheckinParam, &Unexpected<kTrapInteract + 2>);
  PutFunction(p, in_data::kAddParam, &AddParam);
  PutFunction(p, in_data::kAbort, &Unexpected<kTrapInteract + 4>);
  PutFunction(p, in_data::kProgress, &Progress);
  PutFunction(p, in_data::kRegisterUi, &Unexpected<kTrapInteract + 6>);
  PutFunction(p, in_data::kCheckoutLayerAudio, &Unexpected<kTrapInteract + 7>);
  PutFunction(p, in_data::kCheckinLayerAudio, &Unexpected<kTrapInteract + 8>);
  PutFunction(p, in_data::kGetAudioData, &Unexpected<kTrapInteract + 9>);
  PutAt(p, in_data::kEffectRef, EffectRef());
  // Quality, the host version and total time are fixed values that no test varies.
  PutAt(p, in_data::kQuality, int32_t{1});
  // 13.28, the same version as the registration's host_version string and the expected API major
  // and minor.
  PutAt(p, in_data::kVersionMajor, int16_t{13});
  PutAt(p, in_data::kVersionMinor, int16_t{28});
  PutAt(p, in_data::kApplId, frame.appl_id);
  PutAt(p, in_data::kNumParams, int32_t{kParamCount});
  PutAt(p, in_data::kCurrentTime, frame.current_time);
  PutAt(p, in_data::kTimeStep, frame.time_step);
  PutAt(p, in_data::kTotalTime, int32_t{240});
  // The local time step mirrors the frame's time step.
  PutAt(p, in_data::kLocalTimeStep, frame.time_step);
  PutAt(p, in_data::kTimeScale, frame.time_scale);
  PutAt(p, in_data::kWidth, frame.width);
  PutAt(p, in_data::kHeight, frame.height);
  // Only the third and fourth fields of the extent hint get the frame size; the first two stay
  // zero.
  PutAt(p, in_data::kExtentHint + 8, frame.width);
  PutAt(p, in_data::kExtentHint + 12, frame.height);
  PutAt(p, in_data::kDownsampleXNum, frame.downsample_num);
  PutAt(p, in_data::kDownsampleXDen, frame.downsample_den);
  PutAt(p, in_data::kDownsampleYNum, int32_t{1});
  PutAt(p, in_data::kDownsampleYDen, int32_t{1});
  PutAt(p, in_data::kPixelRatioNum, int32_t{1});
  PutAt(p, in_data::kPixelRatioDen, int32_t{1});
  // The basic suite's table. Every suite acquisition starts from this pointer.
  PutAt(p, in_data::kPicaBasic, static_cast<void*>(suites.basic.bytes.data()));
  return in;
}

// An output record filled with a pattern, so every byte the module writes can be found.
constexpr unsigned char kOutPattern = 0xA5;
OutData PatternedOutData() {
  // The output record is filled with 0xA5 so ChangedRanges can find any write; a write that
  // happens to store 0xA5 goes unseen.
  OutData out;
  out.bytes.fill(kOutPattern);
  return out;
}

// The byte ranges [begin, end) of a record that differ from `pattern`.
template <std::size_t N>
std::vector<std::pair<std::size_t, std::size_t>> ChangedRanges(const Record<N>& record, unsigned char pattern) {
  // Adjacent differing bytes merge into one half-open range; for example, the About message gives
  // the single range {100, 188}.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (std::size_t i = 0; i < N; ++i) {
    if (record.bytes[i] == pattern) continue;
    // A byte that follows directly on the last range extends it; after a gap, a new range starts.
    if (!ranges.empty() && ranges.back().second == i)
      ranges.back().second = i + 1;
    else
      ranges.emplace_back(i, i + 1);
  }
  return ranges;
}

class RawHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is reset and the suite tables built before any module call, so Offered() is filled
    // before the first acquisition.
    g_host = HostLog{};
    HostSuites();
    const Module& module = LoadedModule();
    // dlerror() explains a failed load, such as a wrong path or an unresolved symbol.
    ASSERT_NE(module.handle, nullptr) << dlerror();
    ASSERT_NE(module.registration, nullptr);
    ASSERT_NE(module.effect_main, nullptr);
  }

  // Sends one command; the in record must come back as it went in.
  static int32_t Send(int32_t cmd, InData& in, OutData& out, void** params = nullptr, WorldRecord* output = nullptr) {
    // A copy of the input record, so any byte the module writes into it shows up as a failure tied
    // to the command.
    const InData before = in;
    const int32_t err =
        LoadedModule().effect_main(cmd, in.data(), out.data(), params, output ? output->data() : nullptr, nullptr);
    EXPECT_EQ(in.bytes, before.bytes) << "command " << cmd << " wrote into the host's input record";
    return err;
  }

  static void ExpectNothingUnexpected() {
    // No trapped slot, no refused suite, and every acquire balanced by a release: the three rules
    // every test ends on.
    EXPECT_TRUE(g_host.traps.empty()) << "first unexpected slot: " << (g_host.traps.empty() ? 0 : g_host.traps[0]);
    EXPECT_TRUE(g_host.refused.empty()) << "first refused suite: "
                                        << (g_host.refused.empty() ? "" : g_host.refused[0].first);
    EXPECT_EQ(g_host.acquired, g_host.released) << "every suite acquired must be released";
  }
};

// ---------------------------------------------------------------------------------------------
// Registration, about, global set-up, parameter set-up.

TEST_F(RawHost, RegistrationReportsTheEffectsIdentityOnce) {
  const char host_name[] = "Raw Host";
  const char host_version[] = "13.28";
  // The arguments are the record address, the registration callback, the basic suite table, then
  // the host's name and version strings.
  const int32_t err = LoadedModule().registration(g_registration_record, &RegisterEffect,
                                                  HostSuites().basic.bytes.data(), host_name, host_version);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(g_host.registrations, 1);
  EXPECT_EQ(g_host.registration_record, static_cast<void*>(g_registration_record));
  EXPECT_EQ(g_host.name, "Smeartrace");
  EXPECT_EQ(g_host.match_name, "Vorne_Smeartrace");
  EXPECT_EQ(g_host.category, "Blur & Sharpen");
  EXPECT_EQ(g_host.entry_point, "EffectMain");
  EXPECT_EQ(g_host.kind, 0x65464B54);  // 'eFKT'
  EXPECT_EQ(g_host.api_major, 13);
  EXPECT_EQ(g_host.api_minor, 28);
  // The reserved info value is compared as a plain number.
  EXPECT_EQ(g_host.reserved_info, 8);
  ExpectNothingUnexpected();
}

// \r separates the two lines. It is 87 characters, so with its terminator the expected changed
// range is 88 bytes, 100 up to 188.
constexpr char kAboutMessage[] =
    "Smeartrace, v1.0\rThis is an effect that applies blur in the direction of the mask path.";
static_assert(sizeof kAboutMessage - 1 == 87);

TEST_F(RawHost, AboutPrintsThroughTheHostsFormatterUnlessTheHostWantsNoMessage) {
  struct Case {
    const char* host;
    int32_t appl_id;
    bool message;
  };
  const Case cases[] = {
      {"compositor", kApplIdCompositor, true},
      {"no-message host", kApplIdNoAboutMessage, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    // The log is reset per case, so the second case sees no formatter calls left over from the
    // first.
    g_host = HostLog{};
    HostFrame frame;
    frame.appl_id = c.appl_id;
    InData in = MakeInData(frame);
    OutData out = PatternedOutData();
    EXPECT_EQ(Send(kCmdAbout, in, out), 0);

    if (c.message) {
      ASSERT_EQ(g_host.sprintf_targets.size(), 1u);
      // The module formats straight into the output record's message field, not into a buffer of
      // its own.
      EXPECT_EQ(static_cast<void*>(g_host.sprintf_targets[0]), static_cast<void*>(out.data() + out_data::kReturnMsg));
      const std::string text(reinterpret_cast<const char*>(out.data() + out_data::kReturnMsg));
      EXPECT_EQ(text, kAboutMessage);
      // The message and its terminator, nothing else.
      const std::vector<std::pair<std::size_t, std::size_t>> expected = {
          {out_data::kReturnMsg, out_data::kReturnMsg + sizeof kAboutMessage}};
      EXPECT_EQ(ChangedRanges(out, kOutPattern), expected);
      // About acquires only the ANSI suite, and only once; ExpectNothingUnexpected then checks
      // that it was released.
      const std::map<SuiteKey, int> acquired = {{{"PF ANSI Suite", 1}, 1}};
      EXPECT_EQ(g_host.acquired, acquired);
    } else {
      EXPECT_TRUE(g_host.sprintf_targets.empty());
      EXPECT_TRUE(ChangedRanges(out, kOutPattern).empty());
    }
    ExpectNothingUnexpected();
  }
}

TEST_F(RawHost, GlobalSetupWritesVersionAndFlagsAndNothingElse) {
  InData in = MakeInData();
  OutData out = PatternedOutData();
  ASSERT_EQ(Send(kCmdGlobalSetup, in, out), 0);

  // The version is compared as one 32-bit word, not field by field.
  EXPECT_EQ(Get<uint32_t>(out, out_data::kMyVersion), 0x80001u);
  EXPECT_EQ(Get<uint32_t>(out, out_data::kOutFlags), 0x06000000u);   // deep colour aware, update params UI
  EXPECT_EQ(Get<uint32_t>(out, out_data::kOutFlags2), 0x08000000u);  // threaded rendering
  // The name (at 4) and every other byte keep the host's contents.
  OutData expected = PatternedOutData();
  // The expected record is the fill pattern with exactly these three words written, so any other
  // written byte fails the whole-record comparison.
  Put(expected, out_data::kMyVersion, uint32_t{0x80001});
  Put(expected, out_data::kOutFlags, uint32_t{0x06000000});
  Put(expected, out_data::kOutFlags2, uint32_t{0x08000000});
  EXPECT_EQ(out.bytes, expected.bytes);
  // Already covered by the whole-record comparison, but this reports each name byte separately on
  // failure.
  for (std::size_t i = out_data::kName; i < out_data::kName + 32; ++i) EXPECT_EQ(out.bytes[i], kOutPattern) << i;
  ExpectNothingUnexpected();
}

// One control as the module declares it.
struct ExpectedControl {
  // The path and sliders are added with their parameter index; checkboxes are added with -1 and
  // carry their index in `id`.
  int32_t index;  // add_param's index argument
  int32_t type;
  const char* name;
  int32_t id;
  // float slider: valid_min, valid_max, slider_min, slider_max, default; integer slider the same
  // as integers; checkbox: default in `dflt`.
  float valid_min, valid_max, slider_min, slider_max, dflt;
  int16_t precision;
};

// The order is the order of the module's add calls. Precision is one decimal for the percent
// sliders and two for Smoothness.
const ExpectedControl kControls[] = {
    {kParamMask, kTypePath, "Mask", 0, 0, 0, 0, 0, 0, 0},
    {kParamBlurAmount, kTypeFloatSlider, "Blur Amount", 0, 0, 500, 0, 500, 100, 1},
    {kParamStartBlur, kTypeFloatSlider, "Start Blur", 0, 0, 100, 0, 100, 100, 1},
    {kParamEndBlur, kTypeFloatSlider, "End Blur", 0, 0, 100, 0, 100, 100, 1},
    {kParamStartFallOff, kTypeFloatSlider, "Start Fall Off", 0, 0, 100, 0, 100, 0, 1},
    {kParamEndFallOff, kTypeFloatSlider, "End Fall Off", 0, 0, 100, 0, 100, 100, 1},
    {kParamSmoothness, kTypeFloatSlider, "Smoothness", 0, 0, 1, 0, 1, 0.5f, 2},
    {kParamTaper, kTypeFloatSlider, "Taper", 0, 0, 100, 0, 100, 10, 1},
    {kParamSamples, kTypeSlider, "Samples", 0, 4, 64, 4, 64, 16, 0},
    {-1, kTypeCheckbox, "Dynamic Sampling", 10, 0, 0, 0, 0, 1, 0},
    {-1, kTypeCheckbox, "Reverse", 11, 0, 0, 0, 0, 0, 0},
    {-1, kTypeCheckbox, "Bidirectional", 12, 0, 0, 0, 0, 0, 0},
    {-1, kTypeCheckbox, "Ignore Alpha", 13, 0, 0, 0, 0, 0, 0},
};

// The whole record the module should offer for `c`, zero wherever it sets nothing. The current
// value of a slider is left out of the comparison (`value_begin`..`value_end`): the host starts
// a control at its declared default.
struct ExpectedRecord {
  // The record starts zeroed, and only the fields the control type uses are set.
  ParamRecord record;
  // Equal begin and end, as for checkboxes and the path, masks nothing.
  std::size_t value_begin = 0, value_end = 0;
};

ExpectedRecord ExpectedRecordFor(const ExpectedControl& c) {
  // A path control adds no type-specific fields, because its id and default are expected to be
  // zero.
  ExpectedRecord e;
  ParamRecord& r = e.record;
  Put(r, param::kId, c.id);
  Put(r, param::kType, c.type);
  PutText(r, param::kName, c.name);
  switch (c.type) {
    case kTypeFloatSlider:
      Put(r, param::kFloatValidMin, c.valid_min);
      Put(r, param::kFloatValidMax, c.valid_max);
      Put(r, param::kFloatSliderMin, c.slider_min);
      Put(r, param::kFloatSliderMax, c.slider_max);
      Put(r, param::kFloatDefault, c.dflt);
      Put(r, param::kFloatPrecision, c.precision);
      e.value_begin = param::kFloatValue;
      // 8 bytes are masked because the float slider's value is a double.
      e.value_end = param::kFloatValue + 8;
      break;
    case kTypeSlider:
      Put(r, param::kSliderValidMin, static_cast<int32_t>(c.valid_min));
      Put(r, param::kSliderValidMax, static_cast<int32_t>(c.valid_max));
      Put(r, param::kSliderSliderMin, static_cast<int32_t>(c.slider_min));
      Put(r, param::kSliderSliderMax, static_cast<int32_t>(c.slider_max));
      Put(r, param::kSliderDefault, static_cast<int32_t>(c.dflt));
      e.value_begin = param::kSliderValue;
      // 4 bytes are masked because the integer slider's value is 32 bits.
      e.value_end = param::kSliderValue + 4;
      break;
    case kTypeCheckbox:
      // A checkbox's default appears twice: as the 32-bit current value and as the one-byte
      // default.
      Put(r, param::kCheckValue, static_cast<int32_t>(c.dflt));
      Put(r, param::kCheckDefault, static_cast<unsigned char>(c.dflt));
      break;
    default:
      break;
  }
  return e;
}

TEST_F(RawHost, ParamsSetupOffersEveryControlAtTheHostsOffsets) {
  InData in = MakeInData();
  OutData out = PatternedOutData();
  ASSERT_EQ(Send(kCmdParamsSetup, in, out), 0);

  EXPECT_EQ(Get<int32_t>(out, out_data::kNumParams), kParamCount);
  OutData count_pattern = PatternedOutData();
  Put(count_pattern, out_data::kNumParams, int32_t{kParamCount});
  // Parameter set-up may change only the count; every other output byte must keep the pattern.
  EXPECT_EQ(out.bytes, count_pattern.bytes) << "parameter set-up may only set the parameter count";

  // The controls are compared with kControls in order, so a reordered add fails here or in the
  // per-control checks.
  ASSERT_EQ(g_host.added.size(), std::size(kControls));
  for (std::size_t i = 0; i < std::size(kControls); ++i) {
    const ExpectedControl& c = kControls[i];
    const AddedParam& added = g_host.added[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(added.effect_ref, EffectRef());
    EXPECT_EQ(added.index, c.index);
    const ParamRecord& got = added.record;

    // The named fields one by one, for readable failures.
    EXPECT_EQ(Get<int32_t>(got, param::kType), c.type);
    // The name ends inside its 32 bytes, before the flags.
    const char* name = reinterpret_cast<const char*>(got.data() + param::kName);
    // The name must end inside its 32 bytes, so it cannot run into the flags at 48.
    ASSERT_LT(strnlen(name, param::kNameSize), param::kNameSize);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(Get<int32_t>(got, param::kId), c.id);
    EXPECT_EQ(Get<int32_t>(got, param::kUiFlags), 0);
    EXPECT_EQ(Get<int16_t>(got, param::kUiWidth), 0);
    EXPECT_EQ(Get<int16_t>(got, param::kUiHeight), 0);
    EXPECT_EQ(Get<int32_t>(got, param::kFlags), 0);
    EXPECT_EQ(Get<int32_t>(got, param::kUnused), 0);
    switch (c.type) {
      case kTypeFloatSlider:
        EXPECT_EQ(Get<float>(got, param::kFloatValidMin), c.valid_min);
        EXPECT_EQ(Get<float>(got, param::kFloatValidMax), c.valid_max);
        EXPECT_EQ(Get<float>(got, param::kFloatSliderMin), c.slider_min);
        EXPECT_EQ(Get<float>(got, param::kFloatSliderMax), c.slider_max);
        EXPECT_EQ(Get<float>(got, param::kFloatDefault), c.dflt);
        EXPECT_EQ(Get<int16_t>(got, param::kFloatPrecision), c.precision);
        break;
      case kTypeSlider:
        EXPECT_EQ(Get<int32_t>(got, param::kSliderValidMin), static_cast<int32_t>(c.valid_min));
        EXPECT_EQ(Get<int32_t>(got, param::kSliderValidMax), static_cast<int32_t>(c.valid_max));
        EXPECT_EQ(Get<int32_t>(got, param::kSliderSliderMin), static_cast<int32_t>(c.slider_min));
        EXPECT_EQ(Get<int32_t>(got, param::kSliderSliderMax), static_cast<int32_t>(c.slider_max));
        EXPECT_EQ(Get<int32_t>(got, param::kSliderDefault), static_cast<int32_t>(c.dflt));
        break;
      case kTypeCheckbox:
        EXPECT_EQ(Get<int32_t>(got, param::kCheckValue), static_cast<int32_t>(c.dflt));
        EXPECT_EQ(Get<unsigned char>(got, param::kCheckDefault), static_cast<unsigned char>(c.dflt));
        EXPECT_TRUE(added.has_label);
        // The label pointer is non-null but points to an empty string.
        EXPECT_EQ(added.label, "");
        break;
      case kTypePath:
        EXPECT_EQ(Get<uint32_t>(got, param::kPathId), 0u);
        EXPECT_EQ(Get<int32_t>(got, param::kPathDefault), 0);
        break;
      default:
        ADD_FAILURE() << "unexpected type " << c.type;
    }

    // Then the whole record: nothing set anywhere the host does not look.
    ExpectedRecord expected = ExpectedRecordFor(c);
    // The label pointer is zeroed because its address cannot be predicted, and the value range is
    // zeroed because the host, not the module, sets it.
    ParamRecord compared = got;
    if (c.type == kTypeCheckbox) std::memset(compared.data() + param::kCheckLabel, 0, 8);
    std::fill(compared.bytes.begin() + static_cast<std::ptrdiff_t>(expected.value_begin),
              compared.bytes.begin() + static_cast<std::ptrdiff_t>(expected.value_end), 0);
    // A byte-by-byte comparison, so a failure names the offset of the stray byte.
    for (std::size_t b = 0; b < param::kSize; ++b)
      EXPECT_EQ(compared.bytes[b], expected.record.bytes[b]) << "byte " << b;
  }
  ExpectNothingUnexpected();
}

// ---------------------------------------------------------------------------------------------
// Render.

// The controls' values at one frame.
struct Controls {
  // mask 0 means no path is chosen. The other defaults are a modest blur of 4 with dynamic
  // sampling on.
  uint32_t mask = 0;
  double blur_amount = 4, start_blur = 100, end_blur = 100, start_fall_off = 0, end_fall_off = 100;
  double smoothness = 0, taper = 0;
  int32_t samples = 16;
  bool dynamic_sampling = true, reverse = false, bidirectional = false, ignore_alpha = false;
};

enum class Depth { k8, k16 };

// One pixel is four channels: 1 byte each at 8-bit, 2 bytes each at 16-bit.
int32_t BytesPerPixel(Depth depth) { return depth == Depth::k8 ? 4 : 8; }
smeartrace::PixelDepth EngineDepth(Depth depth) {
  return depth == Depth::k8 ? smeartrace::PixelDepth::kArgb8 : smeartrace::PixelDepth::kArgb16;
}
const char* DepthName(Depth depth) { return depth == Depth::k8 ? "8-bit" : "16-bit"; }
// gtest calls PrintTo to name a Depth value in failure messages.
void PrintTo(Depth depth, std::ostream* os) { *os << DepthName(depth); }

constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;
// Input and output rows get different padding, so a render that used the input's row stride for
// the output would put pixels in the wrong place.
constexpr int32_t kInputPadding = 8;    // bytes after each input row
constexpr int32_t kOutputPadding = 24;  // bytes after each output row
// Output padding is filled with 0xEE and must still hold 0xEE after a render.
constexpr unsigned char kPaddingPattern = 0xEE;
// Output pixels start as 0x5A, so a pixel the render never writes differs from the expected
// picture.
constexpr unsigned char kStalePattern = 0x5A;  // output pixels before the render

// An image in the host's memory: rows of `rowbytes`, pixels then padding.
struct HostImage {
  Depth depth;
  int32_t width, height, rowbytes;
  std::vector<unsigned char> bytes;

  // Row bytes are width times bytes per pixel plus padding: at 40 pixels, an 8-bit input row is
  // 160 + 8 = 168 bytes and a 16-bit output row is 320 + 24 = 344.
  HostImage(Depth d, int32_t w, int32_t h, int32_t padding, unsigned char fill)
      : depth(d), width(w), height(h), rowbytes(w * BytesPerPixel(d) + padding),
        bytes(static_cast<std::size_t>(rowbytes) * static_cast<std::size_t>(h), fill) {}

  // The pixel part of a row, which excludes the padding.
  std::size_t RowBytesUsed() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(BytesPerPixel(depth)); }
  unsigned char* Row(int32_t y) { return bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowbytes); }
  const unsigned char* Row(int32_t y) const {
    return bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rowbytes);
  }
  // Rewrites only the padding of each row and leaves the pixels as they are.
  void FillPadding(unsigned char value) {
    for (int32_t y = 0; y < height; ++y) std::fill(Row(y) + RowBytesUsed(), Row(y) + rowbytes, value);
  }
  // Gives the engine the same memory and row stride the host uses.
  smeartrace::ImageView View() {
    return smeartrace::ImageView{bytes.data(), rowbytes, width, height, EngineDepth(depth)};
  }
};

// Stripes across the path with some alpha variation: a blur along the path changes them.
HostImage MakeInput(Depth depth) {
  // The padding keeps the 0x33 fill, because the loop below writes only pixels.
  HostImage image(depth, kWidth, kHeight, kInputPadding, 0x33);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      // Channel 0 is alpha in ARGB: 128 on every seventh column, 255 elsewhere. The colour
      // channels vary with x and y, and blue alternates 0 and 200 in three-column bands.
      const int channel8[4] = {x % 7 == 0 ? 128 : 255, (x * 37 + y * 5) % 256, (x % 4) * 60 + y, ((x / 3) % 2) * 200};
      for (int c = 0; c < 4; ++c) {
        const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(BytesPerPixel(depth));
        if (depth == Depth::k8) {
          image.Row(y)[at + static_cast<std::size_t>(c)] = static_cast<unsigned char>(channel8[c]);
        } else {  // the host's 16-bit range is 0..32768
          // 8-bit values are scaled to 0..32768 with integer division; for example, 255 gives
          // 32768 and 128 gives 16448.
          const auto v = static_cast<uint16_t>(channel8[c] * 32768 / 255);
          // Each 16-bit channel sits at twice the channel index within the pixel.
          PutAt(image.Row(y), at + 2 * static_cast<std::size_t>(c), v);
        }
      }
    }
  }
  return image;
}

// A straight two-vertex path across the image, handles on the vertices.
std::vector<std::array<double, 6>> AcrossThePath() {
  // The path runs from (4, 15) to (35, 12). Each handle equals its vertex, so the segment is a
  // straight line.
  return {{4.0, 15.0, 4.0, 15.0, 4.0, 15.0}, {35.0, 12.0, 35.0, 12.0, 35.0, 12.0}};
}

// Non-zero, because a mask value of 0 means no path is chosen.
constexpr uint32_t kMaskPathId = 7;

// The host's parameter list for one frame: 14 records and the terminating null.
struct HostParams {
  // The records start zeroed. The list has kParamCount + 1 pointers so the last can stay null.
  std::vector<ParamRecord> records = std::vector<ParamRecord>(kParamCount);
  std::array<void*, kParamCount + 1> list{};

  HostParams(HostImage& input, const Controls& controls) {
    // Record 0 is the input layer, whose world sits inside the union.
    ParamRecord& layer = records[0];
    Put(layer, param::kType, kTypeLayer);
    // The deep flag follows the input's depth; the input layer is not writeable.
    Put(layer, param::kLayerFlags, (input.depth == Depth::k16 ? kWorldFlagDeep : 0));
    Put(layer, param::kLayerData, static_cast<void*>(input.bytes.data()));
    Put(layer, param::kLayerRowbytes, input.rowbytes);
    Put(layer, param::kLayerWidth, input.width);
    Put(layer, param::kLayerHeight, input.height);
    Put(layer, param::kLayerExtentHint + 8, input.width);
    Put(layer, param::kLayerExtentHint + 12, input.height);

    // The control records get only type, name and id here; their values are set below.
    for (std::size_t i = 0; i < std::size(kControls); ++i) {
      const ExpectedControl& c = kControls[i];
      ParamRecord& r = records[i + 1];
      Put(r, param::kType, c.type);
      PutText(r, param::kName, c.name);
      Put(r, param::kId, c.id);
    }
    // The mask is the path id, compared by CheckoutPath with g_host.path_id.
    Put(records[kParamMask], param::kPathId, controls.mask);
    // Float slider values are written as doubles at the union's start.
    Put(records[kParamBlurAmount], param::kFloatValue, controls.blur_amount);
    Put(records[kParamStartBlur], param::kFloatValue, controls.start_blur);
    Put(records[kParamEndBlur], param::kFloatValue, controls.end_blur);
    Put(records[kParamStartFallOff], param::kFloatValue, controls.start_fall_off);
    Put(records[kParamEndFallOff], param::kFloatValue, controls.end_fall_off);
    Put(records[kParamSmoothness], param::kFloatValue, controls.smoothness);
    Put(records[kParamTaper], param::kFloatValue, controls.taper);
    Put(records[kParamSamples], param::kSliderValue, controls.samples);
    // Checkbox values are written as 32-bit 0 or 1.
    Put(records[kParamDynamicSampling], param::kCheckValue, int32_t{controls.dynamic_sampling});
    Put(records[kParamReverse], param::kCheckValue, int32_t{controls.reverse});
    Put(records[kParamBidirectional], param::kCheckValue, int32_t{controls.bidirectional});
    Put(records[kParamIgnoreAlpha], param::kCheckValue, int32_t{controls.ignore_alpha});

    // The list points into records, which is not resized afterwards, so the pointers stay valid
    // for the life of the HostParams.
    for (int i = 0; i < kParamCount; ++i) list[static_cast<std::size_t>(i)] = records[static_cast<std::size_t>(i)].data();
    list[kParamCount] = nullptr;
  }
};

WorldRecord OutputWorld(HostImage& output) {
  WorldRecord w;
  // The output world is always writeable, and also deep for 16-bit.
  Put(w, world::kFlags, kWorldFlagWriteable | (output.depth == Depth::k16 ? kWorldFlagDeep : 0));
  Put(w, world::kData, static_cast<void*>(output.bytes.data()));
  Put(w, world::kRowbytes, output.rowbytes);
  Put(w, world::kWidth, output.width);
  Put(w, world::kHeight, output.height);
  Put(w, world::kExtentHint + 8, output.width);
  Put(w, world::kExtentHint + 12, output.height);
  return w;
}

// The output a render should give: the input copied into the output's rows, then the engine run
// on that copy with the settings the controls stand for.
HostImage ExpectedOutput(const HostImage& input, const Controls& controls, const HostFrame& frame, bool with_path) {
  // The padding starts as 0xEE, so comparing all of output.bytes also checks that the render left
  // the padding alone.
  HostImage expected(input.depth, input.width, input.height, kOutputPadding, kPaddingPattern);
  // Copying first matches a render that copies the input into the output rows before blurring
  // them.
  for (int32_t y = 0; y < input.height; ++y) std::memcpy(expected.Row(y), input.Row(y), input.RowBytesUsed());
  // Without a path, the expected output is that copy and nothing more.
  if (!with_path) return expected;

  smeartrace::BlurSettings settings;
  // The reach is 5 times the horizontal downsample ratio; for example, at half resolution a blur
  // of 6 becomes 2.5 × 6 = 15 instead of 30.
  float factor = 5.0f;
  if (frame.downsample_num > 0 && frame.downsample_den != 0)
    factor = (static_cast<float>(frame.downsample_num) / static_cast<float>(frame.downsample_den)) * 5.0f;
  settings.samples = controls.samples;
  settings.amount = factor * static_cast<float>(controls.blur_amount);
  // Taper is scaled by a tenth, so 10 becomes 1.0.
  settings.taper = static_cast<float>(controls.taper) * 0.1f;
  settings.start_blur = static_cast<float>(controls.start_blur);
  settings.end_blur = static_cast<float>(controls.end_blur);
  settings.start_fall_off = static_cast<float>(controls.start_fall_off);
  settings.end_fall_off = static_cast<float>(controls.end_fall_off);
  settings.bidirectional = controls.bidirectional;
  // The Reverse box maps inverted onto not_reversed.
  settings.not_reversed = !controls.reverse;
  settings.dynamic_sampling = controls.dynamic_sampling;
  settings.smoothness = static_cast<float>(controls.smoothness);
  settings.ignore_alpha = controls.ignore_alpha;

  std::vector<smeartrace::PF_PathVertex> vertices;
  for (const auto& v : AcrossThePath()) vertices.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
  // View() is not const, so the engine reads from a copy of the const input.
  HostImage source = input;
  smeartrace::RunBlurEngine(EngineDepth(input.depth), {}, std::span<const smeartrace::PF_PathVertex>(vertices),
                            source.View(), expected.View(), settings);
  return expected;
}

// Only the pixel part of each row is compared, so padding differences are ignored here.
bool SamePixels(const HostImage& a, const HostImage& b) {
  for (int32_t y = 0; y < a.height; ++y)
    if (std::memcmp(a.Row(y), b.Row(y), a.RowBytesUsed()) != 0) return false;
  return true;
}

// Everything a frame's render must show the host, the picture aside.
void ExpectRenderedFrameTalkedToTheHost(Depth depth, const HostFrame& frame, bool with_path) {
  // The output world's format was asked once, on the output record.
  EXPECT_EQ(g_host.format_queries.size(), 1u);
  // Two lines: the module's prefix, then the depth it chose from the pixel format.
  const std::vector<std::string> lines = {"Smeartrace: ",
                                          depth == Depth::k8 ? "Using 8-bit format\n" : "Using 16-bit format\n"};
  EXPECT_EQ(g_host.debug_lines, lines);

  // Without a mask, no path suite call may happen at all.
  if (!with_path) {
    EXPECT_TRUE(g_host.checkouts.empty());
    EXPECT_TRUE(g_host.checkins.empty());
    EXPECT_TRUE(g_host.path_calls.empty());
    return;
  }

  ASSERT_EQ(g_host.checkouts.size(), 1u);
  const Checkout& out = g_host.checkouts[0];
  EXPECT_EQ(out.effect_ref, EffectRef());
  EXPECT_EQ(out.path_id, kMaskPathId);
  EXPECT_EQ(out.what_time, frame.current_time);
  EXPECT_EQ(out.time_step, 1);
  EXPECT_EQ(out.time_scale, frame.time_scale);

  ASSERT_EQ(g_host.checkins.size(), 1u);
  const Checkin& in = g_host.checkins[0];
  EXPECT_EQ(in.effect_ref, EffectRef());
  EXPECT_EQ(in.path_id, kMaskPathId);
  // A checkin with changed 0 tells the host the module did not modify the path.
  EXPECT_EQ(in.changed, 0);
  EXPECT_EQ(in.outline, Outline());

  // The segment count, then every vertex 0..N, all on the checked-out outline.
  ASSERT_EQ(g_host.path_calls.size(), 3u);
  for (std::size_t i = 0; i < g_host.path_calls.size(); ++i) {
    EXPECT_EQ(g_host.path_calls[i].effect_ref, EffectRef());
    EXPECT_EQ(g_host.path_calls[i].outline, Outline());
    EXPECT_EQ(g_host.path_calls[i].which, static_cast<int32_t>(i) - 1);
  }

  ASSERT_FALSE(g_host.progress.empty());
  for (const ProgressCall& p : g_host.progress) {
    EXPECT_EQ(p.effect_ref, EffectRef());
    EXPECT_EQ(p.total, 100);
    EXPECT_GE(p.current, 0);
    EXPECT_LE(p.current, 100);
  }
  // The comparison with < checks the reports never go backwards; repeated values are allowed.
  EXPECT_TRUE(std::is_sorted(g_host.progress.begin(), g_host.progress.end(),
                             [](const ProgressCall& a, const ProgressCall& b) { return a.current < b.current; }));
  EXPECT_EQ(g_host.progress.back().current, 100);

  // A render acquires the world, path query and path data suites once each and never the ANSI
  // suite.
  const std::map<SuiteKey, int> acquired = {
      {{"PF World Suite", 2}, 1}, {{"PF Path Query Suite", 1}, 1}, {{"PF Path Data Suite", 1}, 1}};
  EXPECT_EQ(g_host.acquired, acquired);
}

// One render command; the frame's parameter records come back as they went in.
int32_t RenderFrame(Depth depth, const HostFrame& frame, const Controls& controls, HostImage& input,
                    WorldRecord& output_world) {
  // The pixel format is set before the call, because the module reads the depth from this answer.
  g_host.pixel_format = depth == Depth::k8 ? kPixelFormatArgb32 : kPixelFormatArgb64;
  HostParams params(input, controls);
  // A copy of every record, so any write by the module into a parameter is caught below.
  const std::vector<ParamRecord> records_before = params.records;
  InData in = MakeInData(frame);
  OutData out = PatternedOutData();
  const InData in_before = in;
  const int32_t err =
      LoadedModule().effect_main(kCmdRender, in.data(), out.data(), params.list.data(), output_world.data(), nullptr);
  EXPECT_EQ(in.bytes, in_before.bytes) << "render wrote into the host's input record";
  for (std::size_t i = 0; i < params.records.size(); ++i)
    EXPECT_EQ(params.records[i].bytes, records_before[i].bytes) << "render wrote into parameter " << i;
  // A render may not write even one byte of the output record.
  EXPECT_TRUE(ChangedRanges(out, kOutPattern).empty()) << "render wrote into the host's output record";
  EXPECT_EQ(params.list[kParamCount], nullptr);
  // The check is skipped when no format query was logged; the count is checked in
  // ExpectRenderedFrameTalkedToTheHost.
  if (!g_host.format_queries.empty()) {
    EXPECT_EQ(g_host.format_queries.back(), static_cast<const void*>(output_world.data()));
  }
  return err;
}

// Runs each render test once at 8-bit and once at 16-bit depth.
class RawHostRender : public RawHost, public ::testing::WithParamInterface<Depth> {};

TEST_P(RawHostRender, WithoutAMaskTheOutputIsTheInputBitForBit) {
  const Depth depth = GetParam();
  // The host has a path ready, but with mask 0 the module must not check it out.
  g_host.path_id = kMaskPathId;
  g_host.vertices = AcrossThePath();
  HostImage input = MakeInput(depth);
  // Stale pixels and separately filled padding, so both a missing copy and a stray padding write
  // fail.
  HostImage output(depth, kWidth, kHeight, kOutputPadding, kStalePattern);
  output.FillPadding(kPaddingPattern);
  WorldRecord output_world = OutputWorld(output);
  HostFrame frame;
  frame.width = kWidth;
  frame.height = kHeight;
  Controls controls;  // Mask: none

  ASSERT_EQ(RenderFrame(depth, frame, controls, input, output_world), 0);
  const HostImage expected = ExpectedOutput(input, controls, frame, false);
  EXPECT_TRUE(SamePixels(output, input));
  // Comparing whole rows, padding included, with the padding-patterned expected image.
  EXPECT_EQ(output.bytes, expected.bytes) << "pixels or row padding differ";
  ExpectRenderedFrameTalkedToTheHost(depth, frame, false);
  ExpectNothingUnexpected();
}

TEST_P(RawHostRender, WithAMaskTheOutputIsTheEnginesBlurAlongThePath) {
  struct Case {
    const char* name;
    HostFrame frame;
    Controls controls;
  };
  Controls plain;
  plain.mask = kMaskPathId;
  // Every control is moved from its default, with all checkboxes flipped.
  Controls shaped = plain;
  shaped.blur_amount = 6;
  shaped.start_blur = 80;
  shaped.end_blur = 40;
  shaped.start_fall_off = 10;
  shaped.end_fall_off = 90;
  shaped.smoothness = 0.5;
  shaped.taper = 10;
  shaped.samples = 24;
  shaped.dynamic_sampling = false;
  shaped.reverse = true;
  shaped.bidirectional = true;
  shaped.ignore_alpha = true;
  HostFrame full;
  full.current_time = 48;
  full.time_scale = 30;
  full.width = kWidth;
  full.height = kHeight;
  HostFrame half = full;  // half horizontal resolution: the reach halves
  // A denominator of 2 gives a horizontal ratio of 1/2, and so a factor of 2.5.
  half.downsample_den = 2;
  // Unusual time values check that the checkout passes the frame's time and scale through
  // unchanged.
  half.current_time = 7;
  half.time_scale = 2997;

  const Case cases[] = {
      {"plain controls at full resolution", full, plain},
      {"every control moved", full, shaped},
      {"every control moved at half resolution", half, shaped},
  };
  const Depth depth = GetParam();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is reset per case so each case's call counts stand alone.
    g_host = HostLog{};
    g_host.path_id = kMaskPathId;
    g_host.vertices = AcrossThePath();
    HostImage input = MakeInput(depth);
    HostImage output(depth, kWidth, kHeight, kOutputPadding, kStalePattern);
    output.FillPadding(kPaddingPattern);
    WorldRecord output_world = OutputWorld(output);

    ASSERT_EQ(RenderFrame(depth, c.frame, c.controls, input, output_world), 0);

    EXPECT_FALSE(SamePixels(output, input)) << "the blur left the picture as it was";
    for (int32_t y = 0; y < kHeight; ++y) {
      const unsigned char* row = output.Row(y);
      // Every padding byte of every row must still be 0xEE.
      EXPECT_TRUE(std::all_of(row + output.RowBytesUsed(), row + output.rowbytes,
                              [](unsigned char b) { return b == kPaddingPattern; }))
          << "row " << y << " padding was written";
    }
    const HostImage expected = ExpectedOutput(input, c.controls, c.frame, true);
    EXPECT_TRUE(SamePixels(output, expected)) << "the module's picture is not the engine's";
    ExpectRenderedFrameTalkedToTheHost(depth, c.frame, true);
    ExpectNothingUnexpected();
  }
}

INSTANTIATE_TEST_SUITE_P(Depths, RawHostRender, ::testing::Values(Depth::k8, Depth::k16),
                         [](const ::testing::TestParamInfo<Depth>& info) {
                           // These names become the test name suffixes.
                           return std::string(info.param == Depth::k8 ? "Argb8" : "Argb16");
                         });

// ---------------------------------------------------------------------------------------------
// A whole session in the host's order.

TEST_F(RawHost, ASessionInTheHostsOrderSucceedsAtEveryCommand) {
  // Registration comes first, with the same arguments as the registration test.
  ASSERT_EQ(LoadedModule().registration(g_registration_record, &RegisterEffect, HostSuites().basic.bytes.data(),
                                        "Raw Host", "13.28"),
            0);
  EXPECT_EQ(g_host.registrations, 1);

  InData in = MakeInData();
  OutData out = PatternedOutData();
  EXPECT_EQ(Send(kCmdAbout, in, out), 0);
  out = PatternedOutData();
  EXPECT_EQ(Send(kCmdGlobalSetup, in, out), 0);
  EXPECT_EQ(Get<uint32_t>(out, out_data::kOutFlags2), 0x08000000u);
  out = PatternedOutData();
  EXPECT_EQ(Send(kCmdParamsSetup, in, out), 0);
  EXPECT_EQ(Get<int32_t>(out, out_data::kNumParams), kParamCount);
  EXPECT_EQ(g_host.added.size(), std::size(kControls));

  Controls controls;
  controls.mask = kMaskPathId;
  g_host.path_id = kMaskPathId;
  g_host.vertices = AcrossThePath();
  HostImage first_input = MakeInput(Depth::k8);
  HostParams sequence_params(first_input, controls);
  out = PatternedOutData();
  // Sequence set-up receives the parameter list, here built from an 8-bit input.
  EXPECT_EQ(Send(kCmdSequenceSetup, in, out, sequence_params.list.data()), 0);

  // Two frames, the second deep, each framed by its set-up and set-down.
  struct Frame {
    Depth depth;
    int32_t time;
  };
  // The depth changes between frames of one sequence, 8-bit at time 0 and 16-bit at time 1.
  for (const Frame f : {Frame{Depth::k8, 0}, Frame{Depth::k16, 1}}) {
    SCOPED_TRACE(DepthName(f.depth));
    // Only the per-frame logs are cleared. Traps, refusals and added parameters persist, so the
    // final check covers the whole session.
    g_host.checkouts.clear();
    g_host.checkins.clear();
    g_host.path_calls.clear();
    g_host.progress.clear();
    g_host.debug_lines.clear();
    g_host.format_queries.clear();
    g_host.acquired.clear();
    g_host.released.clear();

    HostFrame frame;
    frame.current_time = f.time;
    frame.width = kWidth;
    frame.height = kHeight;
    HostImage input = MakeInput(f.depth);
    HostImage output(f.depth, kWidth, kHeight, kOutputPadding, kStalePattern);
    output.FillPadding(kPaddingPattern);
    WorldRecord output_world = OutputWorld(output);
    HostParams params(input, controls);
    // A frame record with this frame's time and size, used for the frame's set-up and set-down.
    InData frame_in = MakeInData(frame);

    out = PatternedOutData();
    // Frame set-up receives the same parameter list and output world as the render.
    EXPECT_EQ(Send(kCmdFrameSetup, frame_in, out, params.list.data(), &output_world), 0);
    // RenderFrame builds its own input record from the same frame values.
    EXPECT_EQ(RenderFrame(f.depth, frame, controls, input, output_world), 0);
    ExpectRenderedFrameTalkedToTheHost(f.depth, frame, true);
    EXPECT_TRUE(SamePixels(output, ExpectedOutput(input, controls, frame, true)));
    out = PatternedOutData();
    EXPECT_EQ(Send(kCmdFrameSetdown, frame_in, out, params.list.data(), &output_world), 0);
    ExpectNothingUnexpected();
  }

  out = PatternedOutData();
  EXPECT_EQ(Send(kCmdSequenceSetdown, in, out), 0);
  out = PatternedOutData();
  EXPECT_EQ(Send(kCmdGlobalSetdown, in, out), 0);
  // Global set-down must leave the output record untouched.
  EXPECT_TRUE(ChangedRanges(out, kOutPattern).empty());
  ExpectNothingUnexpected();
}

}  // namespace
