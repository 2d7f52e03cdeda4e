// The built image-effect bundle as a host sees it, through our own test host: its binary record,
// what it describes in each context, renders equal bit for bit to the module's at every depth and
// layout, identity answers, hostile values, and the path-data buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bundle_renders.h"
#include "render_cases.h"
#include "module_under_test.h"
#include "ofx_test_host.h"

namespace smeartrace::ofx_host {
namespace {

const char* const kContexts[] = {kContextFilter, kContextGeneral};

// Puts each entry on its own indented line after a newline, so a failure message lists the host's
// misuse or unknown properties one per line. An empty vector gives an empty string, which leaves
// passing messages bare.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

// A host with the bundle loaded and described.
std::unique_ptr<OfxTestHost> LoadedHost() {
  // A fresh host per call, so misuse, messages and image counts seen by a test belong to that test
  // alone.
  auto host = std::make_unique<OfxTestHost>();
  std::string error;
  // LoadAndDescribe runs only when Open succeeded, and `error` holds the reason from whichever
  // step failed. The failure is recorded here, and the null return lets the caller's ASSERT_TRUE
  // end the test.
  if (!host->Open(SMEARTRACE_OFX_BUNDLE, error) || !host->LoadAndDescribe(error)) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  return host;
}

// The module's own entry point, which ModuleRender uses as the reference every bundle render must
// match bit for bit.
EffectMainProc ModuleMain() { return smeartrace::testing::Module().effect_main; }

// ---- The binary -----------------------------------------------------------------------------------

TEST(OfxBinary, ExportsThePluginRecordAndTakesTheHost) {
  OfxTestHost host;
  std::string error;
  ASSERT_TRUE(host.Open(SMEARTRACE_OFX_BUNDLE, error)) << error;
  // Compared as a whole vector, so both the names and the order the host records them in must
  // match, and an extra export fails too.
  EXPECT_EQ(host.exports_found, (std::vector<std::string>{"OfxGetNumberOfPlugins", "OfxGetPlugin", "OfxSetHost"}));
  // Either answer is accepted from OfxSetHost, since both are success statuses for that call.
  EXPECT_TRUE(host.set_host_status == kOfxStatOK || host.set_host_status == kOfxStatReplyDefault)
      << host.set_host_status;
  EXPECT_EQ(host.number_of_plugins, 1);
  const OfxPlugin* p = host.plugin();
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->pluginApi, "OfxImageEffectPluginAPI");
  EXPECT_EQ(p->apiVersion, 1);
  EXPECT_STREQ(p->pluginIdentifier, "org.smeartrace.Smeartrace");
  EXPECT_EQ(p->pluginVersionMajor, 1u);
  EXPECT_EQ(p->pluginVersionMinor, 1u);
  // Suites are fetched from Load on, never in OfxSetHost or setHost.
  EXPECT_TRUE(host.fetches.empty());
  ASSERT_TRUE(host.LoadAndDescribe(error)) << error;
  // What the bundle uses, each fetched once; no memory suite: its memory comes from the C++
  // runtime, which a host's purge cannot reach.
  std::vector<std::string> fetched;
  // Name and version are joined and sorted, so the comparison ignores fetch order. A suite fetched
  // twice would appear twice and break the equality, which is how "each fetched once" is enforced.
  for (const auto& [name, version] : host.fetches) fetched.push_back(name + " " + std::to_string(version));
  std::sort(fetched.begin(), fetched.end());
  EXPECT_EQ(fetched, (std::vector<std::string>{"OfxDrawSuite 1", "OfxImageEffectSuite 1", "OfxInteractSuite 1",
                                               "OfxMessageSuite 1", "OfxMultiThreadSuite 1", "OfxParameterSuite 1",
                                               "OfxProgressSuite 1", "OfxPropertySuite 1"}));
  // Any misuse the host noticed while loading and describing fails the test, and the entries are
  // listed one per line.
  EXPECT_TRUE(host.misuse.empty()) << Join(host.misuse);
  // Unload must succeed after a full load and describe, with nothing left for the host to complain
  // about.
  EXPECT_EQ(host.Unload(), kOfxStatOK);
}

// ---- Describe ---------------------------------------------------------------------------------------

TEST(OfxDescribe, EffectPropertiesInEveryContext) {
  auto host = LoadedHost();
  ASSERT_TRUE(host);
  const PropertySet& d = host->descriptor()->props;
  // The supported contexts are checked as an ordered list: filter first, then general.
  EXPECT_EQ(d.Strings("OfxImageEffectPropSupportedContexts"),
            (std::vector<std::string>{kContextFilter, kContextGeneral}));
  for (const char* context : kContexts) {
    SCOPED_TRACE(context);
    Effect* e = host->context_descriptor(context);
    ASSERT_NE(e, nullptr) << "no DescribeInContext for " << context;
    const PropertySet& p = e->props;
    std::vector<std::string> depths = p.Strings("OfxImageEffectPropSupportedPixelDepths");
    std::sort(depths.begin(), depths.end());  // the order carries no meaning
    EXPECT_EQ(depths, (std::vector<std::string>{kBitDepthByte, kBitDepthFloat, kBitDepthShort}));
    // The thread-safety, frame-threading, tiles, multi-resolution and temporal-access answers
    // below must be the same in both contexts, because each context descriptor is checked on its
    // own.
    EXPECT_EQ(p.GetString("OfxImageEffectPluginRenderThreadSafety"), kRenderFullySafe);
    EXPECT_EQ(p.GetInt("OfxImageEffectPluginPropHostFrameThreading"), 1);
    EXPECT_EQ(p.GetInt("OfxImageEffectPropSupportsTiles"), 0);
    EXPECT_EQ(p.GetInt("OfxImageEffectPropSupportsMultiResolution"), 1);
    EXPECT_EQ(p.GetInt("OfxImageEffectPropTemporalClipAccess"), 0);
    // Both overlay entry points must be set, so hosts speaking either interact version get an
    // overlay.
    EXPECT_NE(p.GetPointer("OfxImageEffectPluginPropOverlayInteractV1"), nullptr);
    EXPECT_NE(p.GetPointer("OfxImageEffectPluginPropOverlayInteractV2"), nullptr);
    // Clips: Source and Output, RGBA only.
    ASSERT_EQ(e->clips().size(), 2u);
    for (const char* name : {kSourceClip, kOutputClip}) {
      Clip* c = e->clip(name);
      ASSERT_NE(c, nullptr) << name;
      EXPECT_EQ(c->props.Strings("OfxImageEffectPropSupportedComponents"),
                (std::vector<std::string>{kComponentRGBA}))
          << name;
      // Neither clip may be optional; the render always reads Source and writes Output.
      EXPECT_EQ(c->props.GetInt("OfxImageClipPropOptional"), 0) << name;
    }
  }
  // Properties the test host does not recognise are collected rather than rejected, so they are
  // checked here after all descriptors have been walked.
  EXPECT_TRUE(host->unknown_properties.empty()) << Join(host->unknown_properties);
  EXPECT_TRUE(host->misuse.empty()) << Join(host->misuse);
}

// One expected control. For booleans, min and max are 0 and never compared, because the loop skips
// range checks for them, and the default of 0 or 1 stands for off or on.
struct ControlRow {
  const char* name;
  const char* type;
  const char* label;
  double min, max, default_value;
  int digits;  // -1: no digits (not a Double)
};
// The contract's control table (the module's own names, ranges and defaults).
const ControlRow kControls[] = {
    {"blur_amount", kParamTypeDouble, "Blur Amount", 0, 500, 100, 1},
    {"start_blur", kParamTypeDouble, "Start Blur", 0, 100, 100, 1},
    {"end_blur", kParamTypeDouble, "End Blur", 0, 100, 100, 1},
    {"start_fall_off", kParamTypeDouble, "Start Fall Off", 0, 100, 0, 1},
    {"end_fall_off", kParamTypeDouble, "End Fall Off", 0, 100, 100, 1},
    {"smoothness", kParamTypeDouble, "Smoothness", 0, 1, 0.5, 2},
    {"taper", kParamTypeDouble, "Taper", 0, 100, 10, 1},
    {"samples", kParamTypeInteger, "Samples", 4, 64, 16, -1},
    {"dynamic_sampling", kParamTypeBoolean, "Dynamic Sampling", 0, 0, 1, -1},
    {"reverse", kParamTypeBoolean, "Reverse", 0, 0, 0, -1},
    {"bidirectional", kParamTypeBoolean, "Bidirectional", 0, 0, 0, -1},
    {"ignore_alpha", kParamTypeBoolean, "Ignore Alpha", 0, 0, 0, -1},
};

// Reads integer properties through GetInt and everything else through GetDouble, so Integer,
// Boolean and Double controls all compare against the same table of doubles.
double NumberProp(const PropertySet& p, const char* name, int index = 0) {
  const Property* prop = p.Find(name);
  // A missing property gives NaN, which equals nothing, so an absent default, min or max shows as
  // a mismatch instead of a crash.
  if (!prop) return std::numeric_limits<double>::quiet_NaN();
  return prop->type == PropType::kInt ? p.GetInt(name, index) : p.GetDouble(name, index);
}

TEST(OfxDescribe, ControlsWithTheModulesNamesRangesAndDefaults) {
  auto host = LoadedHost();
  ASSERT_TRUE(host);
  for (const char* context : kContexts) {
    Effect* e = host->context_descriptor(context);
    ASSERT_NE(e, nullptr);
    for (const ControlRow& row : kControls) {
      SCOPED_TRACE(std::string(context) + ": " + row.name);
      Param* p = e->param(row.name);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->type, row.type);
      EXPECT_EQ(p->props.GetString("OfxPropLabel"), row.label);
      // Compared exactly as doubles: 0.5 and 100 are exact in binary, so a default stored as float
      // or rounded by the bundle would fail.
      EXPECT_EQ(NumberProp(p->props, "OfxParamPropDefault"), row.default_value);
      // Short and long labels written by the plug-in, not left to the host's script name.
      const std::vector<std::string>& written = p->props.written();
      for (const char* label : {"OfxPropShortLabel", "OfxPropLongLabel"}) {
        EXPECT_EQ(p->props.GetString(label), row.label) << label;
        EXPECT_NE(std::find(written.begin(), written.end(), label), written.end()) << label << " not written";
      }
      // Every control animates, as the module's do in its host; booleans only when asked to.
      EXPECT_EQ(p->props.GetInt("OfxParamPropAnimates"), 1);
      // Booleans have no range, display range or digits to check, so the remaining assertions are
      // skipped for them.
      if (std::string(row.type) == kParamTypeBoolean) continue;
      EXPECT_EQ(NumberProp(p->props, "OfxParamPropMin"), row.min);
      EXPECT_EQ(NumberProp(p->props, "OfxParamPropMax"), row.max);
      // The display range must equal the hard range, so host sliders cover exactly the values the
      // control accepts.
      EXPECT_EQ(NumberProp(p->props, "OfxParamPropDisplayMin"), row.min);
      EXPECT_EQ(NumberProp(p->props, "OfxParamPropDisplayMax"), row.max);
      if (row.digits >= 0) {
        EXPECT_EQ(p->props.GetInt("OfxParamPropDigits"), row.digits);
      }
    }
  }
}

TEST(OfxDescribe, KeepHiddenColourFollowsTheThirteenControls) {
  auto host = LoadedHost();
  ASSERT_TRUE(host);
  for (const char* context : kContexts) {
    SCOPED_TRACE(context);
    Effect* e = host->context_descriptor(context);
    ASSERT_NE(e, nullptr);
    Param* p = e->param("keep_hidden_colour");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, kParamTypeBoolean);
    EXPECT_EQ(p->props.GetString("OfxPropLabel"), "Keep Hidden Colour");
    EXPECT_EQ(p->props.GetInt("OfxParamPropDefault"), 0);
    // Unlike the thirteen controls, this one is not animated.
    EXPECT_EQ(p->props.GetInt("OfxParamPropAnimates"), 0);
    // An empty parent keeps it at the top level, outside the path group it is defined before.
    EXPECT_EQ(p->props.GetString("OfxParamPropParent"), "");
    // Defined right after the last control (Ignore Alpha) and before the path's group.
    std::vector<std::string> order;
    // The params vector is read in definition order, which is the order hosts lay the controls
    // out.
    for (const auto& param : e->params()) order.push_back(param->name);
    const auto at = std::find(order.begin(), order.end(), "keep_hidden_colour");
    ASSERT_NE(at, order.end());
    // Checked before reading the neighbour before it, because the iterator at begin has no
    // predecessor.
    ASSERT_NE(at, order.begin());
    EXPECT_EQ(*(at - 1), "ignore_alpha");
    // Checked before dereferencing the next iterator, so a control defined last fails cleanly
    // instead of reading past the end.
    ASSERT_NE(at + 1, order.end());
    EXPECT_EQ(*(at + 1), "path");
  }
}

TEST(OfxInstance, SaysItTakesNoTilesWhateverTheHostsDefault) {
  // Run both ways the host can start an instance's properties: copied from the descriptor, or from
  // the host's own default. The 0 must hold in each, so it cannot rest on the descriptor copy
  // alone.
  for (const bool host_default : {false, true}) {
    SCOPED_TRACE(host_default ? "instance starts with the host's default" : "instance copies the descriptor");
    auto host = std::make_unique<OfxTestHost>();
    // Set before Open and Load, because it governs how instances are later created.
    host->instance_tiles_from_host_default = host_default;
    std::string error;
    ASSERT_TRUE(host->Open(SMEARTRACE_OFX_BUNDLE, error) && host->LoadAndDescribe(error)) << error;
    Effect* e = nullptr;
    ASSERT_EQ(host->CreateInstance(kContextFilter, &e), kOfxStatOK);
    // Read from the instance's own properties, not the descriptor's.
    EXPECT_EQ(e->props.GetInt("OfxImageEffectPropSupportsTiles"), 0);
    EXPECT_EQ(host->DestroyInstance(e), kOfxStatOK);
    EXPECT_TRUE(host->misuse.empty()) << Join(host->misuse);
  }
}

TEST(OfxDescribe, PathParametersUnderTheirGroup) {
  auto host = LoadedHost();
  ASSERT_TRUE(host);
  for (const char* context : kContexts) {
    SCOPED_TRACE(context);
    Effect* e = host->context_descriptor(context);
    ASSERT_NE(e, nullptr);
    Param* group = e->param("path");
    ASSERT_NE(group, nullptr);
    // The group itself is checked first; every row below must name it as parent.
    EXPECT_EQ(group->type, kParamTypeGroup);
    EXPECT_EQ(group->props.GetString("OfxPropLabel"), "Path");

    struct Row {
      const char* name;
      const char* type;
      const char* label;
    };
    for (const Row& r : {Row{"path_vertex_count", kParamTypeInteger, "Vertices"},
                         Row{"path_closed", kParamTypeBoolean, "Closed"},
                         Row{"path_data", kParamTypeString, "Path data"},
                         Row{"path_from_data", kParamTypePushButton, "Set path from data"},
                         Row{"path_to_data", kParamTypePushButton, "Write path to data"}}) {
      SCOPED_TRACE(r.name);
      Param* p = e->param(r.name);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->type, r.type);
      EXPECT_EQ(p->props.GetString("OfxPropLabel"), r.label);
      EXPECT_EQ(p->props.GetString("OfxParamPropParent"), "path");
    }
    Param* count = e->param("path_vertex_count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->props.GetInt("OfxParamPropMin"), 0);
    EXPECT_EQ(count->props.GetInt("OfxParamPropMax"), 32);
    EXPECT_EQ(count->props.GetInt("OfxParamPropDefault"), 0);
    EXPECT_EQ(e->param("path_closed")->props.GetInt("OfxParamPropDefault"), 0);
    EXPECT_EQ(e->param("path_closed")->props.GetInt("OfxParamPropAnimates"), 1);
    // A sample of the group's parameters, one of them a vertex handle, whose short and long labels
    // must repeat the main label.
    const std::vector<std::string> labelled = {"path", "path_closed", "path_data", VertexName(7, "_in")};
    for (const std::string& name : labelled)
      for (const char* label : {"OfxPropShortLabel", "OfxPropLongLabel"})
        EXPECT_EQ(e->param(name)->props.GetString(label), e->param(name)->props.GetString("OfxPropLabel"))
            << name << " " << label;
    Param* data = e->param("path_data");
    EXPECT_EQ(data->props.GetString("OfxParamPropStringMode"), "OfxParamStringIsMultiLine");
    EXPECT_EQ(data->props.GetInt("OfxParamPropAnimates"), 0);

    // All 32 vertices times three parameters, so 96 Double2D parameters, each checked. Labels run
    // "Vertex 1", "In 1", "Out 1", and so on, with every default at (0, 0).
    for (int i = 1; i <= 32; ++i)
      for (const auto& [suffix, label] : {std::pair{"", "Vertex "}, std::pair{"_in", "In "}, std::pair{"_out", "Out "}}) {
        const std::string name = VertexName(i, suffix);
        SCOPED_TRACE(name);
        Param* p = e->param(name);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->type, kParamTypeDouble2D);
        EXPECT_EQ(p->props.GetString("OfxPropLabel"), label + std::to_string(i));
        EXPECT_EQ(p->props.GetString("OfxParamPropParent"), "path");
        EXPECT_EQ(p->props.GetString("OfxParamPropDoubleType"), "OfxParamDoubleTypeXYAbsolute");
        EXPECT_EQ(p->props.GetString("OfxParamPropDefaultCoordinateSystem"), "OfxParamCoordinatesCanonical");
        EXPECT_EQ(p->props.Doubles("OfxParamPropDefault"), (std::vector<double>{0, 0}));
      }
  }
}

TEST(OfxInstance, VerticesBeyondTheCountAreSecret) {
  auto host = LoadedHost();
  ASSERT_TRUE(host);
  Effect* e = nullptr;
  ASSERT_EQ(host->CreateInstance(kContextFilter, &e), kOfxStatOK);
  // The order 3, 32, 0 checks both directions. Going from 3 to 32 must reveal vertices 4 to 32
  // again, and going to 0 must hide all 96 parameters.
  for (int count : {3, 32, 0}) {
    SCOPED_TRACE("count " + std::to_string(count));
    e->SetValue("path_vertex_count", {static_cast<double>(count)});
    // Secrets change only in the bundle's answer to instanceChanged, so setting the value alone
    // would not be enough; the host must send the change.
    EXPECT_EQ(host->ChangeParam(e, "path_vertex_count"), kOfxStatOK);
    for (int i = 1; i <= 32; ++i)
      for (const char* suffix : {"", "_in", "_out"}) {
        Param* p = e->param(VertexName(i, suffix));
        ASSERT_NE(p, nullptr);
        // With count 3, vertices 1 to 3 show and 4 to 32 are secret; each of a vertex's three
        // parameters follows the same rule.
        EXPECT_EQ(p->props.GetInt("OfxParamPropSecret"), i > count ? 1 : 0) << VertexName(i, suffix);
      }
  }
  EXPECT_EQ(host->DestroyInstance(e), kOfxStatOK);
  EXPECT_TRUE(host->misuse.empty()) << Join(host->misuse);
}

// ---- Renders equal to the module's --------------------------------------------------------------------

TEST(OfxRender, EqualsTheModulesRenderBitForBit) {
  for (const RenderCase& c : RenderCases()) {
    SCOPED_TRACE(c.name);
    // A new host per case keeps the misuse, image and message checks below scoped to one case.
    auto host = LoadedHost();
    ASSERT_TRUE(host);
    const std::shared_ptr<Image> source = MakeSource(c);
    std::string error;
    const std::vector<unsigned char> got = BundleRender(*host, c, *source, error);
    EXPECT_TRUE(error.empty()) << error;
    const std::vector<unsigned char> expected = ModuleRender(ModuleMain(), c, *source, c.controls, c.path);
    ASSERT_FALSE(expected.empty()) << "the module did not render";
    // Guards the check itself: a case the module leaves unchanged would match an untouched bundle
    // output and prove nothing.
    EXPECT_NE(expected, source->Pixels()) << "the case leaves the image as it was";
    EXPECT_TRUE(got == expected) << "the bundle's pixels differ from the module's";
    EXPECT_TRUE(host->misuse.empty()) << Join(host->misuse);
    // Every image fetched from a clip must be released by the end of the render.
    EXPECT_EQ(host->images_outstanding, 0);
    EXPECT_TRUE(host->messages.empty());
  }
}

TEST(OfxRender, WindowsOfOneFrameWriteOnlyThemselvesAndMakeTheWholeFrame) {
  // With host frame threading a host renders one frame as several windows into one output.
  struct Case {
    const char* name;
    Depth depth;
    // The two windows split the bounds with no overlap and no gap, so together they make the whole
    // frame.
    OfxRectI first, second;  // within the bounds {0, 0, 24, 16}
  };
  const Case cases[] = {
      {"bottom and top halves, bytes", Depth::kByte, {0, 0, 24, 8}, {0, 8, 24, 16}},
      {"left and right, shorts", Depth::kShort, {0, 0, 10, 16}, {10, 0, 24, 16}},
      {"one row and the rest, floats", Depth::kFloat, {0, 15, 24, 16}, {0, 0, 24, 15}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto host = LoadedHost();
    ASSERT_TRUE(host);
    RenderCase c;
    c.depth = k.depth;
    c.path = SPath();
    c.controls.blur_amount = 2;
    const std::shared_ptr<Image> source = MakeSource(c);
    Effect* e = nullptr;
    ASSERT_EQ(host->CreateInstance(kContextFilter, &e), kOfxStatOK);
    auto output = std::make_shared<Image>(c.depth, c.bounds, 4);
    // The 0xA5 fill marks bytes the render has not touched, so any write outside the first window
    // is detected byte by byte.
    output->FillBytes(0xA5);
    host->Connect(e, kSourceClip, std::make_shared<Image>(*source), CanonicalRod(c.bounds, 1));
    host->Connect(e, kOutputClip, output, CanonicalRod(c.bounds, 1));
    SetControlsAndPath(*host, e, c.controls, c.path, false);
    // Renders only the first window. For "bottom and top halves", rows 8 to 15 must still hold
    // 0xA5 afterwards.
    ASSERT_EQ(host->Render(e, 0, 1, 1, k.first), kOfxStatOK);
    // Bytes per pixel for this depth, so the scan below covers every channel of each pixel outside
    // the window.
    const int pb = output->pixel_bytes();
    for (int y = c.bounds.y1; y < c.bounds.y2; ++y)
      for (int x = c.bounds.x1; x < c.bounds.x2; ++x) {
        const bool inside = x >= k.first.x1 && x < k.first.x2 && y >= k.first.y1 && y < k.first.y2;
        if (inside) continue;
        const unsigned char* p = output->Pixel(x, y);
        ASSERT_TRUE(std::all_of(p, p + pb, [](unsigned char b) { return b == 0xA5; }))
            << "pixel (" << x << ", " << y << ") outside the render window was written";
      }
    // The second window fills the rest, after which the whole output must equal a single
    // full-frame module render.
    ASSERT_EQ(host->Render(e, 0, 1, 1, k.second), kOfxStatOK);
    EXPECT_TRUE(output->Pixels() == ModuleRender(ModuleMain(), c, *source, c.controls, c.path));
    EXPECT_EQ(host->DestroyInstance(e), kOfxStatOK);
    EXPECT_TRUE(host->misuse.empty()) << Join(host->misuse);
  }
}

TEST(OfxRender, ConcurrentWindowsOfOneInstanceMakeTheWholeFrame) {
  // Fully safe with host frame threading: a host may render windows of one frame on several
  // threads at once, all through the same instance.
  for (Depth depth : {Depth::kByte, Depth::kFloat}) {
    SCOPED_TRACE(DepthName(depth));
    auto host = LoadedHost();
    ASSERT_TRUE(host);
    RenderCase c;
    c.depth = depth;
    c.path = SPath();
    c.controls.blur_amount = 2;
    const std::shared_ptr<Image> source = MakeSource(c);
    Effect* e = nullptr;
    ASSERT_EQ(host->CreateInstance(kContextFilter, &e), kOfxStatOK);
    // One output shared by all threads, so the frame is only complete once every band has been
    // written.
    auto output = std::make_shared<Image>(c.depth, c.bounds);
    host->Connect(e, kSourceClip, std::make_shared<Image>(*source), CanonicalRod(c.bounds, 1));
    host->Connect(e, kOutputClip, output, CanonicalRod(c.bounds, 1));
    SetControlsAndPath(*host, e, c.controls, c.path, false);
    constexpr int kBands = 4;
    std::vector<OfxStatus> status(kBands, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kBands; ++i)
      threads.emplace_back([&, i] { status[i] = host->Render(e, 0, 1, 1, {0, 4 * i, 24, 4 * i + 4}); });
    for (std::thread& t : threads) t.join();
    // Every band must report OK, not just the pixels match.
    EXPECT_EQ(status, std::vector<OfxStatus>(kBands, kOfxStatOK));
    EXPECT_TRUE(output->Pixels() == ModuleRender(ModuleMain(), c, *source, c.controls, c.path));
    // Checked after every thread has joined, so images fetched on any of the threads count.
    EXPECT_EQ(host->images_outstanding, 0);
    EXPECT_TRUE(host->misuse.empty()) << Join(host->misuse);
    EXPECT_EQ(host->DestroyInstance(e), kOfxStatOK);
  }
}

TEST(OfxRender, KeyframesInterpolateLinearly) {
  struct Case {
    const char* name;
    double time;
    double blur;    // expected Blur Amount at that time
    // The full six values: position, then the in handle, then the out handle.
    Vertex second;  // expected second vertex at that time
  };
  // Keys: Blur Amount 1 at frame 0 and 5 at frame 10; the second vertex from (12, 8) to (16, 4),
  // its handles moving alike; the expected values are the straight line between them.
  const Case cases[] = {
      {"at the first key", 0, 1, {12, 8, 8, 4, 16, 12}},
      {"halfway", 5, 3, {14, 6, 10, 2, 18, 10}},
      {"a quarter of the way", 2.5, 2, {13, 7, 9, 3, 17, 11}},
      {"after the last key", 12, 5, {16, 4, 12, 0, 20, 8}},
  };
  // At time 5 the Blur Amount is 1 + (5 − 1) · 5/10 = 3, and x is 12 + 4 · 0.5 = 14. At time 12,
  // past the last key, the values hold at the last key instead of extending the line.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto host = LoadedHost();
    ASSERT_TRUE(host);
    RenderCase c;
    c.path = SPath();
    c.time = k.time;
    // Float depth, so small differences in interpolated values would show in the output bits.
    c.depth = Depth::kFloat;
    const std::shared_ptr<Image> source = MakeSource(c);
    std::string error;
    // The keys are set through the adjust hook, after the case's own controls and path, so they
    // replace the fixed blur amount and second vertex.
    const std::vector<unsigned char> got = BundleRender(*host, c, *source, error, [](Effect* e) {
      e->SetKey("blur_amount", 0, {1});
      e->SetKey("blur_amount", 10, {5});
      e->SetKey(VertexName(2), 0, {12, 8});
      e->SetKey(VertexName(2), 10, {16, 4});
      e->SetKey(VertexName(2, "_in"), 0, {8, 4});
      e->SetKey(VertexName(2, "_in"), 10, {12, 0});
      e->SetKey(VertexName(2, "_out"), 0, {16, 12});
      e->SetKey(VertexName(2, "_out"), 10, {20, 8});
    });
    EXPECT_TRUE(error.empty()) << error;
    // The module is given the interpolated values directly, as fixed controls; a match shows the
    // bundle interpolated to exactly them.
    Controls controls;
    controls.blur_amount = k.blur;
    std::vector<Vertex> path = SPath();
    // Index 1 is the second vertex, the one named VertexName(2) above.
    path[1] = k.second;
    EXPECT_TRUE(got == ModuleRender(ModuleMain(), c, *source, controls, path));
    EXPECT_TRUE(host->misuse.empty()) << Join(host->misuse);
  }
}

// ---- Identity -----------------------------------------------------------------------------------------

TEST(OfxIdentity, NoPathOrNoBlurPassesTheSourceThrough) {
  struct Case {
    const char* name;
    int vertices;
    double blur;
    bool identity;
    // Default Start Blur and End Blur of 100, so only the last three cases vary them.
    double start_blur = 100, end_blur = 100;
  };
  const Case cases[] = {
      {"no path", 0, 100, true},
      {"one vertex", 1, 100, true},
      {"Blur Amount 0", 3, 0, true},
      {"a path and a blur", 3, 2, false},
      {"two vertices", 2, 2, false},
      {"Start Blur and End Blur 0", 3, 2, true, 0, 0},
      {"Start Blur 0 only", 3, 2, false, 0, 100},
      {"End Blur 0 only", 3, 2, false, 100, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto host = LoadedHost();
    ASSERT_TRUE(host);
    Effect* e = nullptr;
    ASSERT_EQ(host->CreateInstance(kContextFilter, &e), kOfxStatOK);
    RenderCase c;
    c.path = SPath();
    // Truncates the S path to the case's vertex count; 0 and 1 leave nothing to smear, while 2
    // already makes one segment.
    c.path.resize(static_cast<size_t>(k.vertices));
    c.controls.blur_amount = k.blur;
    c.controls.start_blur = k.start_blur;
    c.controls.end_blur = k.end_blur;
    const std::shared_ptr<Image> source = MakeSource(c);
    host->Connect(e, kSourceClip, std::make_shared<Image>(*source), CanonicalRod(c.bounds, 1));
    host->Connect(e, kOutputClip, std::make_shared<Image>(Depth::kByte, c.bounds), CanonicalRod(c.bounds, 1));
    SetControlsAndPath(*host, e, c.controls, c.path, false);
    // The answer must not depend on render scale, so both 1 and 0.5 are asked.
    for (double scale : {1.0, 0.5}) {
      SCOPED_TRACE("scale " + std::to_string(scale));
      // Sentinels for the outputs: if an identity answer leaves the clip or time unset, these
      // values fail the checks.
      std::string clip = "unset";
      double time = -1;
      const OfxStatus s = host->IsIdentity(e, 0, scale, scale, c.bounds, &clip, &time);
      if (k.identity) {
        EXPECT_EQ(s, kOfxStatOK);
        EXPECT_EQ(clip, kSourceClip);
        // The identity time is the time asked, frame 0.
        EXPECT_EQ(time, 0);
      } else {
        EXPECT_EQ(s, kOfxStatReplyDefault);
      }
    }
    EXPECT_EQ(host->DestroyInstance(e), kOfxStatOK);
    // A host that renders anyway gets the source back (the engine leaves every pixel); a render
    // that smears changes it.
    auto fresh = LoadedHost();
    ASSERT_TRUE(fresh);
    std::string error;
    // True exactly for the identity cases: they pass the source through bit for bit, and every
    // other case changes it.
    EXPECT_EQ(BundleRender(*fresh, c, *source, error) == source->Pixels(), k.identity) << error;
  }
}

// ---- Hostile values -------------------------------------------------------------------------------

TEST(OfxHostile, RenderNeverCrashesAndAnswersAsPromised) {
  // What each value gets: a warning with the image left as it was (both), a render (a value a
  // host could hold: counts beyond the range mean the nearest end, large values render), or the
  // image left without a word (nothing to smear: no path, or one whose samples all lie beyond
  // reach; or nothing to write).
  enum class Answer { kWarnsAndLeaves, kRenders, kLeavesSilently };
  struct Case {
    const char* name;
    void (*adjust)(RenderCase&);
    void (*params)(Effect*);
    double scale;  // the render scale handed to Render
    Answer answer;
    // A substring the warning text must contain, so the message can be matched to its cause.
    const char* words = "";  // in the warning
  };
  // No change to the case, for the cases that only adjust parameters.
  const auto none = [](RenderCase&) {};
  const Case cases[] = {
      {"vertex count 33", none, [](Effect* e) { e->SetValue("path_vertex_count", {33}); }, 1, Answer::kRenders},
      {"vertex count 1000", none, [](Effect* e) { e->SetValue("path_vertex_count", {1000}); }, 1, Answer::kRenders},
      {"vertex count -1", none, [](Effect* e) { e->SetValue("path_vertex_count", {-1}); }, 1, Answer::kLeavesSilently},
      {"NaN vertex", none, [](Effect* e) { e->SetValue(VertexName(2), {NAN, NAN}); }, 1, Answer::kWarnsAndLeaves,
       "a vertex of the path is not a finite number"},
      {"NaN handle", none, [](Effect* e) { e->SetValue(VertexName(1, "_out"), {NAN, 3}); }, 1,
       Answer::kWarnsAndLeaves, "a vertex of the path is not a finite number"},
      {"infinite coordinates", none, [](Effect* e) { e->SetValue(VertexName(2), {INFINITY, -INFINITY}); }, 1,
       Answer::kWarnsAndLeaves, "a vertex of the path is not a finite number"},
      {"huge coordinates", none,
       [](Effect* e) {
         e->SetValue(VertexName(1), {1e300, -1e300});
         e->SetValue(VertexName(3, "_in"), {-1e308, 1e308});
       },
       1, Answer::kLeavesSilently},
      {"Blur Amount beyond its range", none, [](Effect* e) { e->SetValue("blur_amount", {1e9}); }, 1, Answer::kRenders},
      {"Samples beyond its range", none, [](Effect* e) { e->SetValue("samples", {1 << 30}); }, 1, Answer::kRenders},
      {"Blur Amount NaN", none, [](Effect* e) { e->SetValue("blur_amount", {NAN}); }, 1, Answer::kWarnsAndLeaves,
       "Blur Amount is not a finite number"},
      {"Blur Amount infinite", none, [](Effect* e) { e->SetValue("blur_amount", {INFINITY}); }, 1,
       Answer::kWarnsAndLeaves, "Blur Amount is not a finite number"},
      {"Start Blur minus infinity", none, [](Effect* e) { e->SetValue("start_blur", {-INFINITY}); }, 1,
       Answer::kWarnsAndLeaves, "Start Blur is not a finite number"},
      {"Smoothness NaN", none, [](Effect* e) { e->SetValue("smoothness", {NAN}); }, 1, Answer::kWarnsAndLeaves,
       "Smoothness is not a finite number"},
      {"Taper infinite", none, [](Effect* e) { e->SetValue("taper", {INFINITY}); }, 1, Answer::kWarnsAndLeaves,
       "Taper is not a finite number"},
      {"render scale 0", none, [](Effect*) {}, 0, Answer::kWarnsAndLeaves, "render at scale"},
      {"an image of 0 pixels", [](RenderCase& c) { c.bounds = {5, 5, 5, 5}; }, [](Effect*) {}, 1,
       Answer::kLeavesSilently},
      {"an image of 0 rows", [](RenderCase& c) { c.bounds = {0, 5, 24, 5}; }, [](Effect*) {}, 1,
       Answer::kLeavesSilently},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto host = LoadedHost();
    ASSERT_TRUE(host);
    RenderCase c;
    c.path = SPath();
    c.controls.blur_amount = 2;
    // Adjusted before the source is made, so an empty-bounds case gets a matching empty source.
    k.adjust(c);
    const std::shared_ptr<Image> source = MakeSource(c);
    Effect* e = nullptr;
    ASSERT_EQ(host->CreateInstance(kContextFilter, &e), kOfxStatOK);
    auto output = std::make_shared<Image>(c.depth, c.bounds);
    // The 0x5C fill differs from any source, so kRenders can tell an output written by the render
    // from one left untouched.
    output->FillBytes(0x5C);
    const std::vector<unsigned char> before = output->Pixels();
    host->Connect(e, kSourceClip, std::make_shared<Image>(*source), CanonicalRod(c.bounds, 1));
    host->Connect(e, kOutputClip, output, CanonicalRod(c.bounds, 1));
    SetControlsAndPath(*host, e, c.controls, c.path, false);
    // Applied after SetControlsAndPath, so the hostile value overrides the case's normal setting.
    k.params(e);
    // Every case, the warning ones included, must return OK, with no failure status.
    EXPECT_EQ(host->Render(e, 0, k.scale, k.scale, c.bounds), kOfxStatOK);
    const std::vector<unsigned char> after = output->Pixels();
    switch (k.answer) {
      case Answer::kWarnsAndLeaves:
        ASSERT_EQ(host->messages.size(), 1u);
        EXPECT_EQ(host->messages[0].type, "OfxMessageWarning");
        EXPECT_NE(host->messages[0].text.find(k.words), std::string::npos) << host->messages[0].text;
        // A warned render still fills the output with the source; the output is not left holding
        // the 0x5C fill.
        EXPECT_TRUE(after == source->Pixels()) << "the image was not left as it was";
        break;
      case Answer::kRenders:
        EXPECT_TRUE(host->messages.empty()) << host->messages[0].text;
        // Must differ from both the fill and the source: written, and actually smeared.
        EXPECT_TRUE(after != before && after != source->Pixels()) << "not rendered";
        break;
      case Answer::kLeavesSilently:
        EXPECT_TRUE(host->messages.empty()) << host->messages[0].text;
        EXPECT_TRUE(after == source->Pixels());
        break;
    }
    // Images are released on every path, including the early outs for warnings and empty images.
    EXPECT_EQ(host->images_outstanding, 0);
    EXPECT_TRUE(host->misuse.empty()) << Join(host->misuse);
    EXPECT_EQ(host->DestroyInstance(e), kOfxStatOK);
  }
}

TEST(OfxHostile, VertexCountsBeyondTheRangeRenderAsTheNearestEndOrNotAtAll) {
  // A count above 32 can only mean all 32 vertices, and the bundle renders them; one below 0 means
  // none, and the image is left as it was.
  struct Case {
    const char* name;
    int count;
    int meant;
  };
  // INT_MIN is the most negative count a host could hold, and it is exact as a double.
  for (const Case& k : {Case{"33", 33, 32}, Case{"-1", -1, 0}, Case{"-2147483648", INT_MIN, 0}}) {
    SCOPED_TRACE(k.name);
    auto host = LoadedHost();
    ASSERT_TRUE(host);
    RenderCase c;
    c.controls.blur_amount = 2;
    for (int i = 0; i < 32; ++i) {
      // An 8 by 4 grid: x runs 2 to 19.5 in steps of 2.5, and y runs 2 to 12.5 in steps of 3.5.
      // For example, i = 9 gives (4.5, 5.5), with handles one unit to either side.
      const double x = 2 + (i % 8) * 2.5, y = 2 + (i / 8) * 3.5;
      c.path.push_back({x, y, x - 1, y, x + 1, y});
    }
    const std::shared_ptr<Image> source = MakeSource(c);
    std::string error;
    const std::vector<unsigned char> got = BundleRender(*host, c, *source, error, [&](Effect* e) {
      // Overrides the count of 32 that the path itself set, after BundleRender has applied the
      // case.
      e->SetValue("path_vertex_count", {static_cast<double>(k.count)});
    });
    std::vector<Vertex> meant = c.path;
    meant.resize(static_cast<size_t>(k.meant));
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(host->messages.empty());
    // Two is the fewest vertices that make a segment; with fewer, no smear is expected.
    if (k.meant >= 2) {
      EXPECT_TRUE(got == ModuleRender(ModuleMain(), c, *source, c.controls, meant)) << "not the nearest end";
    } else {
      EXPECT_TRUE(got == source->Pixels()) << "fewer than two vertices, yet the image changed";
    }
  }
}

// The path-data buttons with data the parser cannot take.
TEST(OfxHostile, BrokenPathDataLeavesThePathAndSaysWhy) {
  const char* const cases[][2] = {
      {"empty", ""},
      {"letters only", "hello world"},
      {"a curve cut short", "M 10 20 C 30 40 50"},
      {"no moveto", "C 1 2 3 4 5 6"},
      {"NaN numbers", "M nan nan C 1 2 3 4 5 6"},
      {"huge numbers", "M 1e400 1e400 C 1 2 3 4 5 6"},
      {"two subpaths", "M 0 0 C 1 1 2 2 3 3 M 5 5 C 6 6 7 7 8 8"},
      {"more than 32 vertices",
       "M 0 0 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 "
       "C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 "
       "3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 "
       "2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3 C 1 "
       "1 2 2 3 3 C 1 1 2 2 3 3 C 1 1 2 2 3 3"},
  };
  for (const auto& [name, data] : cases) {
    SCOPED_TRACE(name);
    auto host = LoadedHost();
    ASSERT_TRUE(host);
    Effect* e = nullptr;
    ASSERT_EQ(host->CreateInstance(kContextFilter, &e), kOfxStatOK);
    RenderCase c;
    host->Connect(e, kSourceClip, MakeSource(c), CanonicalRod(c.bounds, 1));
    host->Connect(e, kOutputClip, std::make_shared<Image>(Depth::kByte, c.bounds), CanonicalRod(c.bounds, 1));
    SetControlsAndPath(*host, e, c.controls, SPath(), false);
    e->SetText("path_data", data);
    // The text edit alone is sent first, and must raise no message, so the one message below comes
    // from the button.
    host->ChangeParam(e, "path_data");
    // Counted after the text edit, so only writes made by the button press are compared.
    const size_t writes_before = host->param_writes.size();
    EXPECT_TRUE(host->messages.empty()) << host->messages[0].text;
    host->messages.clear();
    host->ChangeParam(e, "path_from_data");
    // Still the S path's three vertices, with the second at (12, 8), as SetControlsAndPath left
    // it.
    const bool path_unchanged = e->param("path_vertex_count")->value == std::vector<double>{3} &&
                                e->param(VertexName(2))->value == std::vector<double>{12, 8};
    // Both: the reason in one error message, and the path as it was, untouched.
    ASSERT_EQ(host->messages.size(), 1u);
    EXPECT_EQ(host->messages[0].type, "OfxMessageError");
    EXPECT_NE(host->messages[0].text.find("Path data"), std::string::npos) << host->messages[0].text;
    EXPECT_TRUE(path_unchanged);
    // No parameter may be written at all, not even partly, when the data cannot be used.
    EXPECT_EQ(host->param_writes.size(), writes_before) << "parameters written for broken data";
    EXPECT_TRUE(host->misuse.empty()) << Join(host->misuse);
    EXPECT_EQ(host->DestroyInstance(e), kOfxStatOK);
  }
}

// ---- The path-data buttons ----------------------------------------------------------------------

// An instance whose Source has the canonical region of definition `rod`.
Effect* InstanceWithSource(OfxTestHost& host, OfxRectD rod) {
  Effect* e = nullptr;
  if (host.CreateInstance(kContextFilter, &e) != kOfxStatOK) return nullptr;
  // The RoD is truncated toward zero into integer bounds for the images, while the clips keep the
  // exact double RoD.
  const OfxRectI bounds{static_cast<int>(rod.x1), static_cast<int>(rod.y1), static_cast<int>(rod.x2),
                        static_cast<int>(rod.y2)};
  auto source = std::make_shared<Image>(Depth::kByte, bounds);
  host.Connect(e, kSourceClip, source, rod);
  host.Connect(e, kOutputClip, std::make_shared<Image>(Depth::kByte, bounds), rod);
  return e;
}

TEST(OfxPathData, SetFromDataPlacesTheVerticesInCanonicalCoordinates) {
  struct Case {
    const char* name;
    OfxRectD rod;
    const char* data;
    // Each expected entry here holds only x and y, and only the position parameter is compared.
    std::vector<std::vector<double>> expected;  // per vertex: x, y, (then the handles given)
  };
  // Image pixel (px, py), rows from the top, is canonical (px + X1, Y2 - py) with PAR 1.
  const Case cases[] = {
      {"one curve, RoD at the origin", {0, 0, 100, 90}, "M 10 20 C 30 40 50 60 70 80",
       {{10, 70}, {70, 10}}},
      {"one curve, RoD from (8, 5) to (108, 45)", {8, 5, 108, 45}, "M 10 20 C 30 40 50 60 70 80",
       {{18, 25}, {78, -35}}},
      {"two curves", {0, 0, 64, 64}, "M 0 0 C 10 0 20 10 20 20 C 20 30 30 40 40 40", {{0, 64}, {20, 44}, {40, 24}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto host = LoadedHost();
    ASSERT_TRUE(host);
    Effect* e = InstanceWithSource(*host, k.rod);
    ASSERT_NE(e, nullptr);
    e->SetText("path_data", k.data);
    host->ChangeParam(e, "path_data");
    // Only the button press is required to succeed; the data edit before it may answer as it
    // likes.
    EXPECT_EQ(host->ChangeParam(e, "path_from_data"), kOfxStatOK);
    ASSERT_NE(e->param("path_vertex_count"), nullptr);
    // The count is read at time 0 and must equal the number of vertices the data makes: one more
    // than its curves.
    EXPECT_EQ(e->param("path_vertex_count")->ValueAt(0), (std::vector<double>{static_cast<double>(k.expected.size())}));
    for (size_t i = 0; i < k.expected.size(); ++i)
      EXPECT_EQ(e->param(VertexName(static_cast<int>(i) + 1))->ValueAt(0), k.expected[i]) << "vertex " << i + 1;
    EXPECT_TRUE(host->misuse.empty()) << Join(host->misuse);
    EXPECT_TRUE(host->messages.empty());
  }
}

TEST(OfxPathData, TheCurvesHandlesBecomeTheVerticesHandles) {
  auto host = LoadedHost();
  ASSERT_TRUE(host);
  Effect* e = InstanceWithSource(*host, {0, 0, 100, 90});
  ASSERT_NE(e, nullptr);
  e->SetText("path_data", "M 10 20 C 30 40 50 60 70 80");
  // The handles map like points: control point 30 40 becomes (30, 90 − 40) = (30, 50), and 50 60
  // becomes (50, 30).
  host->ChangeParam(e, "path_from_data");
  // The first vertex's outgoing handle is the first control point, the second's incoming the second.
  EXPECT_EQ(e->param(VertexName(1, "_out"))->ValueAt(0), (std::vector<double>{30, 50}));
  EXPECT_EQ(e->param(VertexName(2, "_in"))->ValueAt(0), (std::vector<double>{50, 30}));
  // The data has no closing command, so the path stays open.
  EXPECT_EQ(e->param("path_closed")->ValueAt(0), (std::vector<double>{0}));
}

TEST(OfxPathData, WrittenDataParsesBackToTheSameVertices) {
  struct Case {
    const char* name;
    std::vector<Vertex> path;
    bool closed;
    OfxRectD rod;
  };
  const Case cases[] = {
      {"open S path", SPath(), false, {0, 0, 24, 16}},
      {"closed S path", SPath(), true, {0, 0, 24, 16}},
      {"fractions, RoD off the origin",
       {{3.5, 12.25, 3.5, 12.25, 11.75, 16.5}, {12.125, 8, 8, 4.5, 16, 12}},
       false,
       {-6, 4, 40, 30}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto host = LoadedHost();
    ASSERT_TRUE(host);
    Effect* e = InstanceWithSource(*host, k.rod);
    ASSERT_NE(e, nullptr);
    SetControlsAndPath(*host, e, Controls{}, k.path, k.closed);
    EXPECT_EQ(host->ChangeParam(e, "path_to_data"), kOfxStatOK);
    const std::string data = e->param("path_data")->text;
    // The written data must begin with a moveto, and rfind at 0 confirms it is the first thing in
    // the text.
    EXPECT_EQ(data.rfind("M", 0), 0u) << data;
    // Clear the path, then set it back from the data.
    SetControlsAndPath(*host, e, Controls{}, std::vector<Vertex>(k.path.size(), Vertex{0, 0, 0, 0, 0, 0}), false);
    e->SetValue("path_vertex_count", {0});
    host->ChangeParam(e, "path_vertex_count");
    const size_t from_data_writes = host->param_writes.size();
    EXPECT_EQ(host->ChangeParam(e, "path_from_data"), kOfxStatOK);
    EXPECT_EQ(e->param("path_vertex_count")->ValueAt(0), (std::vector<double>{static_cast<double>(k.path.size())}))
        << data;
    EXPECT_EQ(e->param("path_closed")->ValueAt(0), (std::vector<double>{k.closed ? 1.0 : 0.0})) << data;
    for (size_t i = 0; i < k.path.size(); ++i) {
      const Vertex& v = k.path[i];
      const int n = static_cast<int>(i) + 1;
      EXPECT_EQ(e->param(VertexName(n))->ValueAt(0), (std::vector<double>{v.x, v.y})) << n << ": " << data;
      // The ends of an open path have one handle each that the data carries.
      if (k.closed || i > 0) {
        EXPECT_EQ(e->param(VertexName(n, "_in"))->ValueAt(0), (std::vector<double>{v.in_x, v.in_y})) << n;
      }
      if (k.closed || i + 1 < k.path.size()) {
        EXPECT_EQ(e->param(VertexName(n, "_out"))->ValueAt(0), (std::vector<double>{v.out_x, v.out_y})) << n;
      }
    }
    // Parameter writes happen in instanceChanged only; a press that writes several parameters
    // makes them one undo step.
    for (const ParamWrite& w : host->param_writes) EXPECT_EQ(w.action, kActionInstanceChanged) << w.param;
    // Only the writes from the Set-from-data press must fall inside an edit block; the earlier
    // Write-to-data press is held to the instanceChanged rule above.
    for (size_t i = from_data_writes; i < host->param_writes.size(); ++i)
      EXPECT_TRUE(host->param_writes[i].in_edit) << host->param_writes[i].param << " written outside an edit";
    EXPECT_TRUE(host->misuse.empty()) << Join(host->misuse);
    EXPECT_TRUE(host->messages.empty());
  }
}

// ---- Overlay --------------------------------------------------------------------------------------

TEST(OfxOverlay, DrawsThroughTheDrawSuiteOnly) {
  auto host = LoadedHost();
  ASSERT_TRUE(host);
  Effect* e = InstanceWithSource(*host, {0, 0, 24, 16});
  ASSERT_NE(e, nullptr);
  SetControlsAndPath(*host, e, Controls{}, SPath(), false);
  // Asks the version 2 overlay entry at time 0 and scale 1, and either success status is accepted.
  const OfxStatus s = host->DrawOverlay(e, 2, 0, 1, 1);
  EXPECT_TRUE(s == kOfxStatOK || s == kOfxStatReplyDefault) << s;
  // Any recorded draw-suite call counts, and a three-vertex path must make at least one.
  EXPECT_FALSE(host->draw_calls.empty()) << "a path of three vertices drew nothing";
  EXPECT_TRUE(host->misuse.empty()) << Join(host->misuse);
  EXPECT_EQ(host->DestroyInstance(e), kOfxStatOK);
}

}  // namespace
}  // namespace smeartrace::ofx_host
