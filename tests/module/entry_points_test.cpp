// The module's face to a host, through its exports: registration, global set-up, the command
// table, smart pre-render and the about message.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "module_under_test.h"
#include "property_list.h"
#include "recording_host.h"

namespace smeartrace::testing {
namespace {

// The effect's main entry, taken from the loaded module; every command test below calls through
// it.
const EffectMainProc& EffectMain() { return Module().effect_main; }

// Parses the module's property list on each call and returns the data of the first property whose
// key matches. A list that fails to parse and a missing key both give an empty vector.
std::vector<uint8_t> PropertyData(const std::string& key) {
  const auto properties = ReadPropertyList(PropertyListBytes());
  if (!properties) return {};
  for (const Property& p : *properties)
    if (p.key == key) return p.data;
  return {};
}

// Reads the first four bytes as a little-endian word, so {0x0D, 0x00, 0x1C, 0x00} gives
// 0x001C000D. Data shorter than four bytes gives 0xFFFFFFFF, so a missing property cannot match a
// zero that the module reports.
uint32_t U32(const std::vector<uint8_t>& d) {
  return d.size() < 4 ? 0xFFFFFFFF : uint32_t{d[0]} | uint32_t{d[1]} << 8 | uint32_t{d[2]} << 16 | uint32_t{d[3]} << 24;
}

// The property list's length-prefixed string, without prefix and padding.
std::string PascalString(const std::vector<uint8_t>& d) {
  // The first byte is the length: {3, 'a', 'b', 'c', 0} gives "abc". Empty data gives an empty
  // string.
  return d.empty() ? std::string() : std::string(d.begin() + 1, d.begin() + 1 + d[0]);
}

// Every byte is set to 0x5A, so a byte-wise comparison with a copy shows whether a command wrote
// any field it should leave alone.
PF_OutData FilledOutData() {
  PF_OutData out;
  std::memset(&out, 0x5A, sizeof out);
  return out;
}

// ---- Registration ---------------------------------------------------------------------

struct Registration {
  // Counts callback invocations; the tests expect exactly one per registration.
  int calls = 0;
  // The opaque pointer the callback received, compared with the address Register passed in.
  PF_PluginDataPtr ptr = nullptr;
  std::string name, match_name, category, entry_point;
  A_long kind = 0, major = 0, minor = 0, reserved = 0;
  // What the callback hands back to the module, set per case to check that the entry returns it
  // unchanged.
  PF_Err answer = PF_Err_NONE;
};

A_Err RecordRegistration(PF_PluginDataPtr ptr, const A_u_char* name, const A_u_char* match_name,
                         const A_u_char* category, const A_u_char* entry_point, A_long kind, A_long major, A_long minor,
                         A_long reserved) {
  // Valid only because Register passes a Registration's address as the opaque pointer.
  auto* r = reinterpret_cast<Registration*>(ptr);
  // Each null-terminated byte string from the module is copied into a std::string, so the record
  // keeps the text after the call.
  const auto text = [](const A_u_char* s) { return std::string(reinterpret_cast<const char*>(s)); };
  ++r->calls;
  r->ptr = ptr;
  r->name = text(name), r->match_name = text(match_name), r->category = text(category);
  r->entry_point = text(entry_point);
  r->kind = kind, r->major = major, r->minor = minor, r->reserved = reserved;
  return r->answer;
}

// The registration entry called as a host calls it, with its basic suite, name and version.
A_Err Register(Registration& r, PF_PluginDataCB callback = RecordRegistration) {
  RecordingHost host;
  // The record's address goes in as the opaque pointer and comes back to RecordRegistration
  // unchanged.
  return Module().plugin_data_entry(reinterpret_cast<PF_PluginDataPtr>(&r), callback, host.InData().pica_basicP,
                                    "Fake host", "13.28");
}

TEST(Registration, ReportsTheEffectOnceWithTheHostsPointer) {
  Registration r;
  EXPECT_EQ(Register(r), PF_Err_NONE);
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.ptr, reinterpret_cast<PF_PluginDataPtr>(&r));
  EXPECT_EQ(r.name, "Smeartrace");
  EXPECT_EQ(r.match_name, "Vorne_Smeartrace");
  EXPECT_EQ(r.category, "Blur & Sharpen");
  EXPECT_EQ(r.entry_point, "EffectMain");
  EXPECT_EQ(r.kind, 0x65464B54);  // 'eFKT'
  EXPECT_EQ(r.major, 13);
  EXPECT_EQ(r.minor, 28);
  EXPECT_EQ(r.reserved, 8);
}

TEST(Registration, AgreesWithThePropertyList) {
  Registration r;
  Register(r);
  EXPECT_EQ(r.name, PascalString(PropertyData("name")));
  EXPECT_EQ(r.category, PascalString(PropertyData("catg")));
  EXPECT_EQ(r.match_name, PascalString(PropertyData("eMNA")));
  const std::vector<uint8_t> entry = PropertyData("8664");
  // The entry-point property is read as a plain null-terminated string, not a length-prefixed one.
  EXPECT_EQ(r.entry_point, std::string(reinterpret_cast<const char*>(entry.data())));
  EXPECT_EQ(static_cast<uint32_t>(r.kind), U32(PropertyData("kind")));
  // The version property packs major into the low half and minor into the high half: 13 | 28 << 16
  // is 0x001C000D.
  EXPECT_EQ(static_cast<uint32_t>(r.major | r.minor << 16), U32(PropertyData("eSVR")));
  EXPECT_EQ(static_cast<uint32_t>(r.reserved), U32(PropertyData("aeFL")));
}

TEST(Registration, PassesTheCallbacksResultOnUnchanged) {
  // Zero, a small positive value, a host code and a negative value: each must come back unchanged,
  // so the entry neither maps nor drops the callback's result.
  for (PF_Err answer : {0, 1, 516, -3}) {
    Registration r;
    r.answer = answer;
    EXPECT_EQ(Register(r), answer);
  }
}

TEST(Registration, WithoutACallbackReportsABadCallback) {
  Registration r;
  // A missing callback alone and all five arguments null both give PF_Err_BAD_CALLBACK_PARAM.
  EXPECT_EQ(Register(r, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(Module().plugin_data_entry(nullptr, nullptr, nullptr, nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
}

// ---- Global set-up ----------------------------------------------------------------------

TEST(GlobalSetup, ReportsVersionAndFlagsAndNothingElse) {
  RecordingHost host;
  PF_InData in = host.InData();
  PF_OutData out = FilledOutData();
  // Fields the command must not write keep the 0x5A fill; they are checked against this copy.
  const PF_OutData before = out;
  EXPECT_EQ(EffectMain()(PF_Cmd_GLOBAL_SETUP, &in, &out, nullptr, nullptr, nullptr), PF_Err_NONE);
  EXPECT_EQ(out.my_version, 0x80001u);
  EXPECT_EQ(out.out_flags, 0x02000000 | 0x04000000);
  EXPECT_EQ(out.out_flags2, 0x08000000);
  // Only the version and the two flag words change; the parameter count and the message buffer
  // keep their fill.
  EXPECT_EQ(out.num_params, before.num_params);
  EXPECT_EQ(std::memcmp(out.return_msg, before.return_msg, sizeof out.return_msg), 0);
  // No suite is acquired and no other host call is made.
  EXPECT_TRUE(host.events.empty());
}

TEST(GlobalSetup, MatchesThePropertyList) {
  PF_OutData out = FilledOutData();
  // Null in_data: global set-up needs only out_data, as the bad-callback cases below also state.
  ASSERT_EQ(EffectMain()(PF_Cmd_GLOBAL_SETUP, nullptr, &out, nullptr, nullptr, nullptr), PF_Err_NONE);
  // Each reported value must equal the matching property-list word, so the two descriptions of the
  // effect cannot drift apart.
  EXPECT_EQ(out.my_version, U32(PropertyData("eVER")));
  EXPECT_EQ(static_cast<uint32_t>(out.out_flags), U32(PropertyData("eGLO")));
  EXPECT_EQ(static_cast<uint32_t>(out.out_flags2), U32(PropertyData("eGL2")));
}

// ---- Command table ----------------------------------------------------------------------

std::vector<PF_Cmd> UnlistedCommands() {
  // Both int extremes, some negatives, 24, 25 and large values, plus 2 to 22 without 4 and 11. The
  // values 0, 1, 4, 11 and 23 never appear, leaving out the commands the table handles.
  std::vector<PF_Cmd> commands = {INT_MIN, -100, -1, 24, 25, 100, 1000, INT_MAX};
  for (PF_Cmd c = 2; c <= 22; ++c)
    if (c != 4 && c != 11) commands.push_back(c);
  return commands;
}

TEST(CommandTable, UnlistedCommandsReturnSuccessAndTouchNothing) {
  for (PF_Cmd cmd : UnlistedCommands()) {
    SCOPED_TRACE("command " + std::to_string(cmd));
    RecordingHost host;
    PF_InData in = host.InData();
    const PF_InData in_before = in;
    PF_OutData out = FilledOutData();
    const PF_OutData out_before = out;
    // Every record gets a recognisable fill: a 4x4 world of 0x33 bytes at 16 bytes a row, a
    // parameter of 0x44 bytes and 256 extra bytes of 0x55, so any write shows.
    PF_EffectWorld world{};
    std::vector<uint8_t> pixels(64, 0x33);
    world.data = reinterpret_cast<PF_PixelPtr>(pixels.data()), world.width = 4, world.height = 4, world.rowbytes = 16;
    PF_ParamDef def;
    std::memset(&def, 0x44, sizeof def);
    PF_ParamDef* params[] = {&def};
    std::vector<uint8_t> extra(256, 0x55);

    EXPECT_EQ(EffectMain()(cmd, &in, &out, params, &world, extra.data()), PF_Err_NONE);
    // Byte-wise comparisons prove that in_data and out_data were not written, not even in part.
    EXPECT_EQ(std::memcmp(&in, &in_before, sizeof in), 0);
    EXPECT_EQ(std::memcmp(&out, &out_before, sizeof out), 0);
    EXPECT_EQ(pixels, std::vector<uint8_t>(64, 0x33));
    EXPECT_EQ(extra, std::vector<uint8_t>(256, 0x55));
    EXPECT_TRUE(host.events.empty() && host.added_params.empty() && host.debug_lines.empty());

    // With every pointer null the result is still success, so unlisted commands read none of their
    // arguments.
    EXPECT_EQ(EffectMain()(cmd, nullptr, nullptr, nullptr, nullptr, nullptr), PF_Err_NONE);
  }
}

TEST(CommandTable, ListedCommandsWithoutTheRecordsTheyNeedReportABadCallback) {
  struct Case {
    PF_Cmd cmd;
    // Only names the needed records in the trace message; every call passes all of them null.
    const char* missing;
  };
  for (const Case& c : {Case{PF_Cmd_ABOUT, "in_data/out_data"}, Case{PF_Cmd_GLOBAL_SETUP, "out_data"},
                        Case{PF_Cmd_PARAMS_SETUP, "in_data/out_data"}, Case{PF_Cmd_RENDER, "in_data/params/output"},
                        Case{PF_Cmd_SMART_PRE_RENDER, "extra"}}) {
    SCOPED_TRACE(std::string("command ") + std::to_string(c.cmd) + " without " + c.missing);
    EXPECT_EQ(EffectMain()(c.cmd, nullptr, nullptr, nullptr, nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
  }
}

// ---- Smart pre-render -------------------------------------------------------------------

TEST(SmartPreRender, ClaimsExactlyTheRequestedRectangle) {
  RecordingHost host;
  PF_InData in = host.InData();
  PF_OutData out = FilledOutData();
  PF_PreRenderInput request{};
  // The host asks for left 10, top 20, right 110, bottom 220.
  request.output_request.rect = {10, 20, 110, 220};
  PF_PreRenderOutput result;
  // The 0x77 fill means both result rectangles must be written for the test to pass.
  std::memset(&result, 0x77, sizeof result);
  PF_PreRenderExtra extra{&request, &result, nullptr};

  EXPECT_EQ(EffectMain()(PF_Cmd_SMART_PRE_RENDER, &in, &out, nullptr, nullptr, &extra), PF_Err_NONE);
  // The result and the maximum result both equal the request exactly, so the effect claims no
  // border beyond it.
  for (const PF_LRect& r : {result.result_rect, result.max_result_rect}) {
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 220);
  }
  // The request itself is left as given.
  EXPECT_EQ(request.output_request.rect.right, 110);
  EXPECT_TRUE(host.events.empty());
}

TEST(SmartPreRender, WithoutItsRecordsReportsABadCallback) {
  PF_PreRenderInput request{};
  PF_PreRenderOutput result{};
  // Each record lacks one of its two pointers, and in_data and out_data are null as well.
  PF_PreRenderExtra no_input{nullptr, &result, nullptr}, no_output{&request, nullptr, nullptr};
  EXPECT_EQ(EffectMain()(PF_Cmd_SMART_PRE_RENDER, nullptr, nullptr, nullptr, nullptr, &no_input),
            PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_EQ(EffectMain()(PF_Cmd_SMART_PRE_RENDER, nullptr, nullptr, nullptr, nullptr, &no_output),
            PF_Err_BAD_CALLBACK_PARAM);
}

// ---- About ------------------------------------------------------------------------------

TEST(About, WritesTheMessageThroughTheAnsiSuite) {
  RecordingHost host;
  PF_InData in = host.InData();
  PF_OutData out = FilledOutData();
  EXPECT_EQ(EffectMain()(PF_Cmd_ABOUT, &in, &out, nullptr, nullptr, nullptr), PF_Err_NONE);

  const std::string expected =
      "Smeartrace, v1.0\rThis is an effect that applies blur in the direction of the mask path.";
  // Pins the message length, so any change to the text shows up here.
  ASSERT_EQ(expected.size(), 87u);
  // A terminator inside the buffer is required before the buffer is read as a C string.
  ASSERT_NE(std::memchr(out.return_msg, 0, sizeof out.return_msg), nullptr);
  EXPECT_EQ(std::string(out.return_msg), expected);
  // Exactly one suite acquisition, the ANSI suite at version 1, and the host must be balanced
  // afterwards.
  EXPECT_EQ(host.acquired, (std::vector<std::pair<std::string, A_long>>{{"PF ANSI Suite", 1}}));
  EXPECT_TRUE(host.Balanced());
}

TEST(About, UnderThePrMrApplicationWritesNothing) {
  RecordingHost host;
  PF_InData in = host.InData();
  in.appl_id = 0x50724D72;  // 'PrMr'
  PF_OutData out = FilledOutData();
  const PF_OutData before = out;
  // Under that application id the command still succeeds but writes no byte of out_data and makes
  // no host call.
  EXPECT_EQ(EffectMain()(PF_Cmd_ABOUT, &in, &out, nullptr, nullptr, nullptr), PF_Err_NONE);
  EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
  EXPECT_TRUE(host.events.empty());
}

TEST(About, WithoutTheSuitesItNeedsReportsABadCallbackAndLeaksNothing) {
  struct Case {
    const char* name;
    bool basic_present;
    SuiteFault ansi;
  };
  // Three ways the suite can be unavailable: no basic suite, the acquire call failing, or success
  // with a null table. Each must return PF_Err_BAD_CALLBACK_PARAM, leave out_data as filled and
  // keep the host balanced.
  for (const Case& c : {Case{"no basic suite", false, SuiteFault::kNone},
                        Case{"ANSI suite refused", true, SuiteFault::kError},
                        Case{"ANSI suite without table", true, SuiteFault::kNullTable}}) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    host.basic_suite_present = c.basic_present;
    host.suite_faults["PF ANSI Suite"] = c.ansi;
    PF_InData in = host.InData();
    PF_OutData out = FilledOutData();
    const PF_OutData before = out;
    EXPECT_EQ(EffectMain()(PF_Cmd_ABOUT, &in, &out, nullptr, nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(std::memcmp(&out, &before, sizeof out), 0);
    EXPECT_TRUE(host.Balanced());
  }
}

}  // namespace
}  // namespace smeartrace::testing
