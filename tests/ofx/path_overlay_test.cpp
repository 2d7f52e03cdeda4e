// The overlay interacts over the plug-in's real parameter code, inside a small stand-in host kept
// in this file: the parameters are defined as the plug-in defines them, the pen events arrive with
// the host's arguments, and what reaches the host (parameter writes between paramEditBegin and
// paramEditEnd, Draw suite calls) is compared with what an editor of the path should ask for.
#include "path_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effect_params.h"
#include "host_suites.h"
#include "instance.h"

namespace smeartrace::ofx {
namespace {

// ---- The stand-in host ---------------------------------------------------------------------------

struct Props {
  // Each property lives in the map for its value type, so a name set as doubles cannot be read as
  // ints.
  std::map<std::string, std::vector<std::string>> strings;
  std::map<std::string, std::vector<double>> doubles;
  std::map<std::string, std::vector<int>> ints;
  std::map<std::string, std::vector<void*>> pointers;
};
// Property set handles are Props pointers cast back and forth: H makes a handle and P reads one.
Props* P(OfxPropertySetHandle h) { return reinterpret_cast<Props*>(h); }
OfxPropertySetHandle H(Props* p) { return reinterpret_cast<OfxPropertySetHandle>(p); }

template <typename T>
OfxStatus SetAt(std::map<std::string, std::vector<T>>& m, const char* name, int index, T value) {
  // Sets one element, growing the vector with value-initialised elements up to the index.
  auto& v = m[name];
  if (index < 0) return kOfxStatErrBadIndex;
  if (static_cast<size_t>(index) >= v.size()) v.resize(static_cast<size_t>(index) + 1);
  v[static_cast<size_t>(index)] = value;
  return kOfxStatOK;
}
template <typename T>
OfxStatus GetAt(std::map<std::string, std::vector<T>>& m, const char* name, int index, T* value) {
  // kOfxStatErrUnknown means the name was never set; kOfxStatErrBadIndex means the index lies
  // outside what was set.
  const auto it = m.find(name);
  if (it == m.end()) return kOfxStatErrUnknown;
  if (index < 0 || static_cast<size_t>(index) >= it->second.size()) return kOfxStatErrBadIndex;
  *value = it->second[static_cast<size_t>(index)];
  return kOfxStatOK;
}

// Returned by every entry the tests do not need, so a call to one of them shows up as a failed
// status.
OfxStatus Unsupported() { return kOfxStatErrUnsupported; }

// The entries follow OfxPropertySuiteV1's order: single setters, multi setters, single getters,
// multi getters, reset, then dimension. The pointer multi-setter, all the multi-getters and reset
// are unsupported.
const OfxPropertySuiteV1 kPropertySuite = {
    [](OfxPropertySetHandle h, const char* n, int i, void* v) { return SetAt(P(h)->pointers, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, const char* v) {
      return SetAt(P(h)->strings, n, i, std::string(v));
    },
    [](OfxPropertySetHandle h, const char* n, int i, double v) { return SetAt(P(h)->doubles, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, int v) { return SetAt(P(h)->ints, n, i, v); },
    [](OfxPropertySetHandle, const char*, int, void* const*) { return Unsupported(); },
    [](OfxPropertySetHandle h, const char* n, int count, const char* const* v) {
      P(h)->strings[n].assign(v, v + count);
      return kOfxStatOK;
    },
    [](OfxPropertySetHandle h, const char* n, int count, const double* v) {
      P(h)->doubles[n].assign(v, v + count);
      return kOfxStatOK;
    },
    [](OfxPropertySetHandle h, const char* n, int count, const int* v) {
      P(h)->ints[n].assign(v, v + count);
      return kOfxStatOK;
    },
    [](OfxPropertySetHandle h, const char* n, int i, void** v) { return GetAt(P(h)->pointers, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, char** v) {
      const auto it = P(h)->strings.find(n);
      if (it == P(h)->strings.end()) return kOfxStatErrUnknown;
      if (i < 0 || static_cast<size_t>(i) >= it->second.size()) return kOfxStatErrBadIndex;
      *v = it->second[static_cast<size_t>(i)].data();
      return kOfxStatOK;
    },
    [](OfxPropertySetHandle h, const char* n, int i, double* v) { return GetAt(P(h)->doubles, n, i, v); },
    [](OfxPropertySetHandle h, const char* n, int i, int* v) { return GetAt(P(h)->ints, n, i, v); },
    [](OfxPropertySetHandle, const char*, int, void**) { return Unsupported(); },
    [](OfxPropertySetHandle, const char*, int, char**) { return Unsupported(); },
    [](OfxPropertySetHandle, const char*, int, double*) { return Unsupported(); },
    [](OfxPropertySetHandle, const char*, int, int*) { return Unsupported(); },
    [](OfxPropertySetHandle, const char*) { return Unsupported(); },
    [](OfxPropertySetHandle h, const char* n, int* count) {
      // The dimension is the size of the first non-empty vector among strings, doubles, ints and
      // pointers, checked in that order. A name with no values in any of them is unknown.
      Props* p = P(h);
      for (size_t size :
           {p->strings.count(n) ? p->strings[n].size() : 0, p->doubles.count(n) ? p->doubles[n].size() : 0,
            p->ints.count(n) ? p->ints[n].size() : 0, p->pointers.count(n) ? p->pointers[n].size() : 0}) {
        if (size > 0) {
          *count = static_cast<int>(size);
          return kOfxStatOK;
        }
      }
      return kOfxStatErrUnknown;
    },
};

// A parameter of any type. Double2D keeps its value in x and y and Double in x alone; String uses
// s, and every other type uses i. props is its property set.
struct Param {
  std::string name, type;
  double x = 0, y = 0;
  int i = 0;
  std::string s;
  Props props;
};

// Everything the host was asked to do that changes something, in order.
struct Host {
  // params is keyed by name. log gets each parameter write as "set name value" and each edit
  // bracket as "begin label" or "end". draw_log gets the Draw suite calls, and redraws counts
  // redraw requests.
  std::map<std::string, std::unique_ptr<Param>> params;
  Props effect_props, interact_props;
  std::vector<std::string> log;
  std::vector<std::string> draw_log;
  int redraws = 0;
};
// Suite entries are plain function pointers with no user data, so they reach the current test's
// host through this pointer, which SetUp sets and TearDown clears.
Host* g_host = nullptr;

Param* ParamOf(OfxParamHandle h) { return reinterpret_cast<Param*>(h); }

// Default stream formatting prints whole numbers as "300" and keeps six significant digits, as the
// expected logs spell them.
std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// The variadic arguments are output pointers whose count and type follow the parameter's type.
// Every type other than Double2D, Double and String is read back as an int from i.
OfxStatus GetValue(OfxParamHandle h, va_list args) {
  Param* p = ParamOf(h);
  if (p->type == kOfxParamTypeDouble2D) {
    *va_arg(args, double*) = p->x;
    *va_arg(args, double*) = p->y;
  } else if (p->type == kOfxParamTypeDouble) {
    *va_arg(args, double*) = p->x;
  } else if (p->type == kOfxParamTypeString) {
    *va_arg(args, char**) = p->s.data();
  } else {
    *va_arg(args, int*) = p->i;
  }
  return kOfxStatOK;
}

// The values arrive by value under the same type scheme, and every write is logged, whatever its
// time.
OfxStatus SetValue(OfxParamHandle h, va_list args) {
  Param* p = ParamOf(h);
  std::string entry = "set " + p->name + " ";
  if (p->type == kOfxParamTypeDouble2D) {
    p->x = va_arg(args, double);
    p->y = va_arg(args, double);
    entry += Number(p->x) + "," + Number(p->y);
  } else if (p->type == kOfxParamTypeDouble) {
    p->x = va_arg(args, double);
    entry += Number(p->x);
  } else if (p->type == kOfxParamTypeString) {
    p->s = va_arg(args, const char*);
    entry += p->s;
  } else {
    p->i = va_arg(args, int);
    entry += std::to_string(p->i);
  }
  g_host->log.push_back(entry);
  return kOfxStatOK;
}

// The value functions are variadic, which a lambda cannot be.
OfxStatus ParamGetValue(OfxParamHandle h, ...) {
  va_list args;
  va_start(args, h);
  const OfxStatus s = GetValue(h, args);
  va_end(args);
  return s;
}
// Time is ignored because each parameter holds one value.
OfxStatus ParamGetValueAtTime(OfxParamHandle h, OfxTime time, ...) {
  va_list args;
  va_start(args, time);
  const OfxStatus s = GetValue(h, args);
  va_end(args);
  return s;
}
// Derivatives and integrals are unsupported.
OfxStatus ParamNoDerivative(OfxParamHandle, OfxTime, ...) { return Unsupported(); }
OfxStatus ParamNoIntegral(OfxParamHandle, OfxTime, OfxTime, ...) { return Unsupported(); }
OfxStatus ParamSetValue(OfxParamHandle h, ...) {
  va_list args;
  va_start(args, h);
  const OfxStatus s = SetValue(h, args);
  va_end(args);
  return s;
}
// Writes and logs exactly as ParamSetValue does, so the log does not tell the two apart.
OfxStatus ParamSetValueAtTime(OfxParamHandle h, OfxTime time, ...) {
  va_list args;
  va_start(args, time);
  const OfxStatus s = SetValue(h, args);
  va_end(args);
  return s;
}

// The entries follow OfxParameterSuiteV1's order. Defining a name again replaces the earlier
// Param, props and all.
const OfxParameterSuiteV1 kParamSuite = {
    [](OfxParamSetHandle, const char* type, const char* name, OfxPropertySetHandle* props) {
      auto& p = g_host->params[name];
      p = std::make_unique<Param>();
      p->name = name;
      p->type = type;
      if (props) *props = H(&p->props);
      return kOfxStatOK;
    },
    [](OfxParamSetHandle, const char* name, OfxParamHandle* param, OfxPropertySetHandle* props) {
      // A name that was never defined fails with kOfxStatErrUnknown.
      const auto it = g_host->params.find(name);
      if (it == g_host->params.end()) return kOfxStatErrUnknown;
      *param = reinterpret_cast<OfxParamHandle>(it->second.get());
      if (props) *props = H(&it->second->props);
      return kOfxStatOK;
    },
    [](OfxParamSetHandle, OfxPropertySetHandle* props) {
      *props = H(&g_host->effect_props);
      return kOfxStatOK;
    },
    [](OfxParamHandle h, OfxPropertySetHandle* props) {
      *props = H(&ParamOf(h)->props);
      return kOfxStatOK;
    },
    &ParamGetValue,
    &ParamGetValueAtTime,
    &ParamNoDerivative,
    &ParamNoIntegral,
    &ParamSetValue,
    &ParamSetValueAtTime,
    [](OfxParamHandle, unsigned int* keys) {
      *keys = 0;
      // No parameter ever has keyframes; the other key and copy entries are unsupported.
      return kOfxStatOK;
    },
    [](OfxParamHandle, unsigned int, OfxTime*) { return Unsupported(); },
    [](OfxParamHandle, OfxTime, int, int*) { return Unsupported(); },
    [](OfxParamHandle, OfxTime) { return Unsupported(); },
    [](OfxParamHandle) { return Unsupported(); },
    [](OfxParamHandle, OfxParamHandle, OfxTime, const OfxRangeD*) { return Unsupported(); },
    [](OfxParamSetHandle, const char* label) {
      // The edit bracket is logged into the same list as the writes, so a test sees which writes
      // fall inside one undo step.
      g_host->log.push_back(std::string("begin ") + label);
      return kOfxStatOK;
    },
    [](OfxParamSetHandle) {
      g_host->log.push_back("end");
      return kOfxStatOK;
    },
};

// Every clip handle is this int's address, and it is never read.
int g_clip = 0;
// getParamSet hands out g_host as the param set handle, the same handle SetUp passes to
// DefineParams; kParamSuite ignores it. The null entries after clipGetHandle would crash if
// called.
const OfxImageEffectSuiteV1 kEffectSuite = {
    [](OfxImageEffectHandle, OfxPropertySetHandle* props) {
      *props = H(&g_host->effect_props);
      return kOfxStatOK;
    },
    [](OfxImageEffectHandle, OfxParamSetHandle* set) {
      *set = reinterpret_cast<OfxParamSetHandle>(g_host);
      return kOfxStatOK;
    },
    [](OfxImageEffectHandle, const char*, OfxPropertySetHandle*) { return Unsupported(); },
    [](OfxImageEffectHandle, const char*, OfxImageClipHandle* clip, OfxPropertySetHandle*) {
      *clip = reinterpret_cast<OfxImageClipHandle>(&g_clip);
      return kOfxStatOK;
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// swapBuffers is unsupported, redraw requests are counted, and every interact action shares one
// property set.
const OfxInteractSuiteV1 kInteractSuite = {
    [](OfxInteractHandle) { return Unsupported(); },
    [](OfxInteractHandle) {
      ++g_host->redraws;
      return kOfxStatOK;
    },
    [](OfxInteractHandle, OfxPropertySetHandle* props) {
      *props = H(&g_host->interact_props);
      return kOfxStatOK;
    },
};

// Draw calls are turned into text: each colour, each width, each primitive's kind number with its
// point count and first point, and each text with its position and alignment. Stipples are
// accepted but not logged, and getColour is unsupported.
const OfxDrawSuiteV1 kDrawSuite = {
    [](OfxDrawContextHandle, OfxStandardColour, OfxRGBAColourF*) { return Unsupported(); },
    [](OfxDrawContextHandle, const OfxRGBAColourF* c) {
      g_host->draw_log.push_back("colour " + Number(c->r) + " " + Number(c->g) + " " + Number(c->b) + " " +
                                 Number(c->a));
      return kOfxStatOK;
    },
    [](OfxDrawContextHandle, float w) {
      g_host->draw_log.push_back("width " + Number(w));
      return kOfxStatOK;
    },
    [](OfxDrawContextHandle, OfxDrawLineStipplePattern) { return kOfxStatOK; },
    [](OfxDrawContextHandle, OfxDrawPrimitive kind, const OfxPointD* points, int count) {
      std::string s = "draw " + std::to_string(static_cast<int>(kind)) + " n=" + std::to_string(count);
      if (count > 0) s += " first=" + Number(points[0].x) + "," + Number(points[0].y);
      g_host->draw_log.push_back(s);
      return kOfxStatOK;
    },
    [](OfxDrawContextHandle, const char* text, const OfxPointD* pos, int alignment) {
      g_host->draw_log.push_back(std::string("text ") + text + " " + Number(pos->x) + "," + Number(pos->y) + " " +
                                 std::to_string(alignment));
      return kOfxStatOK;
    },
};

// Only version 1 of these five suites is served; any other name or version gets null.
const void* FetchSuite(OfxPropertySetHandle, const char* name, int version) {
  if (version != 1) return nullptr;
  if (std::strcmp(name, "OfxPropertySuite") == 0) return &kPropertySuite;
  if (std::strcmp(name, "OfxParameterSuite") == 0) return &kParamSuite;
  if (std::strcmp(name, "OfxImageEffectSuite") == 0) return &kEffectSuite;
  if (std::strcmp(name, "OfxInteractSuite") == 0) return &kInteractSuite;
  if (std::strcmp(name, "OfxDrawSuite") == 0) return &kDrawSuite;
  return nullptr;
}

Props g_host_props;
// The host handed to SetHost: an empty property set and FetchSuite.
const OfxHost kHost = {H(&g_host_props), &FetchSuite};

// Each handle is the address of one of these ints; only its identity matters.
int g_effect = 0, g_interact = 0, g_context = 0;
OfxImageEffectHandle Effect() { return reinterpret_cast<OfxImageEffectHandle>(&g_effect); }
OfxInteractHandle Interact() { return reinterpret_cast<OfxInteractHandle>(&g_interact); }

// ---- Fixture -----------------------------------------------------------------------------------

class Overlay : public testing::Test {
 protected:
  // g_host must point at this test's host before SetHost and FetchSuites, since every suite call
  // from then on reads it. The log is cleared after the overlay's instance is created, so each
  // test sees only what its own actions cause.
  void SetUp() override {
    g_host = &host_;
    SetHost(&kHost);
    ASSERT_TRUE(FetchSuites());
    DefineParams(reinterpret_cast<OfxParamSetHandle>(g_host));
    CreateInstance(Effect());
    ASSERT_EQ(OverlayMainV2(kOfxActionCreateInstance, Interact(), nullptr, nullptr), kOfxStatOK);
    host_.log.clear();
  }
  // Undoes SetUp in reverse order: the overlay instance, the effect instance, the suites, then the
  // global host.
  void TearDown() override {
    EXPECT_EQ(OverlayMainV2(kOfxActionDestroyInstance, Interact(), nullptr, nullptr), kOfxStatOK);
    DestroyInstance(Effect());
    ForgetSuites();
    g_host = nullptr;
  }

  // Writes straight into the Param and bypasses the suite, so nothing reaches the log.
  void SetPoint(const std::string& name, double x, double y) {
    host_.params.at(name)->x = x;
    host_.params.at(name)->y = y;
  }
  // Vertices as the parameters hold them: position, in, out.
  void SetPath(const std::vector<std::array<double, 6>>& vertices) {
    // Each row is {x, y, in x, in y, out x, out y}. Row 0 becomes vertex_01 with its _in and _out
    // parameters, as the logs spell them.
    host_.params.at("path_vertex_count")->i = static_cast<int>(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
      const std::string base = VertexParamName(static_cast<int>(i), VertexPart::kPosition);
      const auto& v = vertices[i];
      SetPoint(base, v[0], v[1]);
      SetPoint(base + "_in", v[2], v[3]);
      SetPoint(base + "_out", v[4], v[5]);
    }
  }

  // The host's arguments to a pen or draw action.
  OfxStatus Send(OfxStatus (*entry)(const char*, const void*, OfxPropertySetHandle, OfxPropertySetHandle),
                 const char* action, double x, double y, double scale_x = 1, double scale_y = 1) {
    // The arguments a host sends with a pen or draw action, with time fixed at 3. The draw context
    // is added only for the draw action and only while with_context_ is set.
    Props args;
    args.pointers[kOfxPropEffectInstance] = {Effect()};
    args.doubles[kOfxPropTime] = {3};
    args.doubles[kOfxInteractPropPixelScale] = {scale_x, scale_y};
    args.doubles[kOfxInteractPropBackgroundColour] = {0, 0, 0};
    args.doubles[kOfxInteractPropPenPosition] = {x, y};
    args.ints[kOfxInteractPropPenViewportPosition] = {0, 0};
    args.doubles[kOfxInteractPropPenPressure] = {1};
    if (std::strcmp(action, kOfxInteractActionDraw) == 0 && with_context_)
      args.pointers[kOfxInteractPropDrawContext] = {&g_context};
    return entry(action, Interact(), H(&args), nullptr);
  }
  // Pen actions go through the V2 entry point.
  OfxStatus Pen(const char* action, double x, double y, double sx = 1, double sy = 1) {
    return Send(&OverlayMainV2, action, x, y, sx, sy);
  }

  Host host_;
  // A test clears this to send draw actions without kOfxInteractPropDrawContext.
  bool with_context_ = true;
};

using Log = std::vector<std::string>;

// The vertex's three points are all written at (300,200) before path_vertex_count becomes 1. With
// one vertex in the path, vertex_01 is shown and vertex_02 stays hidden through
// kOfxParamPropSecret.
TEST_F(Overlay, ClickOnEmptySpaceAddsAVertexInOneUndoStep) {
  EXPECT_EQ(Pen(kOfxInteractActionPenDown, 300, 200), kOfxStatOK);
  EXPECT_EQ(Pen(kOfxInteractActionPenUp, 300, 200), kOfxStatOK);
  // The vertex first, then the count that brings it into the path.
  EXPECT_EQ(host_.log, (Log{"begin Add path vertex", "set vertex_01 300,200", "set vertex_01_in 300,200",
                            "set vertex_01_out 300,200", "set path_vertex_count 1", "end"}));
  EXPECT_EQ(host_.params.at("vertex_01")->props.ints[kOfxParamPropSecret], std::vector<int>{0});
  EXPECT_EQ(host_.params.at("vertex_02")->props.ints[kOfxParamPropSecret], std::vector<int>{1});
  EXPECT_GE(host_.redraws, 1);
}

TEST_F(Overlay, DraggingAVertexMovesItsHandlesInOneUndoStep) {
  // The press at (101,100) grabs vertex_02 at (100,100). The motions are (5,5) and then (10,10)
  // from the press, so the vertex moves there with its handles 20 to either side. The release at
  // the last motion's point writes nothing and only ends the step.
  SetPath({{0, 0, 0, 0, 20, 0}, {100, 100, 80, 100, 120, 100}});
  EXPECT_EQ(Pen(kOfxInteractActionPenDown, 101, 100), kOfxStatOK);
  EXPECT_EQ(Pen(kOfxInteractActionPenMotion, 106, 105), kOfxStatOK);
  EXPECT_EQ(Pen(kOfxInteractActionPenMotion, 111, 110), kOfxStatOK);
  EXPECT_EQ(Pen(kOfxInteractActionPenUp, 111, 110), kOfxStatOK);
  EXPECT_EQ(host_.log, (Log{"begin Move path vertex", "set vertex_02 105,105", "set vertex_02_in 85,105",
                            "set vertex_02_out 125,105", "set vertex_02 110,110", "set vertex_02_in 90,110",
                            "set vertex_02_out 130,110", "end"}));
}

// The press at (20,1) is 1 unit from vertex_01's out handle at (20,0). The release at (30,40)
// writes the whole vertex, with its position and in handle unchanged, and opens and closes the
// step within that one action.
TEST_F(Overlay, DraggingAHandleMovesItAlone) {
  SetPath({{0, 0, 0, 0, 20, 0}, {100, 100, 80, 100, 120, 100}});
  Pen(kOfxInteractActionPenDown, 20, 1);
  Pen(kOfxInteractActionPenUp, 30, 40);
  EXPECT_EQ(host_.log, (Log{"begin Move path handle", "set vertex_01 0,0", "set vertex_01_in 0,0",
                            "set vertex_01_out 30,40", "end"}));
}

// The pick reaches 6 screen pixels; the host's pixel scale says how far that is on the image.
struct ReachCase {
  const char* name;
  double scale_x, scale_y;
  double pen_x, pen_y;
  // Whether the press grabs the vertex at (100,100). A miss adds a vertex instead, which starts
  // the log with "begin Add path vertex".
  bool grabs;
};

void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

class OverlayReach : public Overlay, public testing::WithParamInterface<ReachCase> {};

TEST_P(OverlayReach, PickRadiusComesFromThePixelScale) {
  const ReachCase& c = GetParam();
  SetPath({{100, 100, 100, 100, 100, 100}});
  Pen(kOfxInteractActionPenDown, c.pen_x, c.pen_y, c.scale_x, c.scale_y);
  Pen(kOfxInteractActionPenUp, c.pen_x, c.pen_y, c.scale_x, c.scale_y);
  const bool added = !host_.log.empty() && host_.log.front() == "begin Add path vertex";
  EXPECT_EQ(added, !c.grabs);
}

// 20 units at scale 1 are 20 pixels and miss; at scale 4 they are 5 and grab. 2 units at scale
// 0.25 are 8 pixels and miss. 11 units across at scale 2 are 5.5 pixels and grab, while 11 units
// up at scale 1 are 11 and miss.
INSTANTIATE_TEST_SUITE_P(Overlay, OverlayReach,
                         testing::Values(ReachCase{"full_size_20_units_away", 1, 1, 120, 100, false},
                                         ReachCase{"zoomed_out_4x_20_units_away", 4, 4, 120, 100, true},
                                         ReachCase{"zoomed_in_4x_2_units_away", 0.25, 0.25, 102, 100, false},
                                         ReachCase{"wide_pixels_11_across", 2, 1, 111, 100, true},
                                         ReachCase{"wide_pixels_11_up", 2, 1, 100, 111, false}),
                         [](const testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

// 32 vertices is the cap. The press at (0,0) is 500 units below every vertex, so it lands on empty
// space, both actions are left to the host, and nothing is written.
TEST_F(Overlay, AFullPathLeavesTheClickToTheHost) {
  std::vector<std::array<double, 6>> full;
  for (int i = 0; i < 32; ++i) full.push_back({10.0 * i, 500, 10.0 * i, 500, 10.0 * i, 500});
  SetPath(full);
  EXPECT_EQ(Pen(kOfxInteractActionPenDown, 0, 0), kOfxStatReplyDefault);
  EXPECT_EQ(Pen(kOfxInteractActionPenUp, 0, 0), kOfxStatReplyDefault);
  EXPECT_TRUE(host_.log.empty());
}

// After the lost focus the overlay holds nothing, so the next motion is left to the host.
TEST_F(Overlay, LosingFocusEndsTheUndoStepOfADrag) {
  SetPath({{100, 100, 100, 100, 100, 100}});
  Pen(kOfxInteractActionPenDown, 100, 100);
  Pen(kOfxInteractActionPenMotion, 90, 95);
  EXPECT_EQ(Send(&OverlayMainV2, kOfxInteractActionLoseFocus, 0, 0), kOfxStatOK);
  EXPECT_EQ(Pen(kOfxInteractActionPenMotion, 0, 0), kOfxStatReplyDefault);
  EXPECT_EQ(host_.log, (Log{"begin Move path vertex", "set vertex_01 90,95", "set vertex_01_in 90,95",
                            "set vertex_01_out 90,95", "end"}));
}

// The interact is slaved to these parameters, from the path's flags to the last vertex's handles,
// so the host redraws it whenever any of them changes.
TEST_F(Overlay, RedrawsWhenThePathOrReverseChanges) {
  const auto& slaves = host_.interact_props.strings[kOfxInteractPropSlaveToParam];
  for (const char* name :
       {"path_vertex_count", "path_closed", "reverse", "vertex_01", "vertex_32_in", "vertex_32_out"}) {
    EXPECT_NE(std::find(slaves.begin(), slaves.end(), name), slaves.end()) << name;
  }
}

// The Draw suite gets the path (a line strip of 33 points for one segment, from the first vertex)
// and the ends' labels 9 screen pixels right of and above their vertices, following Reverse.
TEST_F(Overlay, DrawsThroughTheDrawSuiteWithTheEndsAsTheControlsNameThem) {
  // At scale 2, nine pixels are 18 units, so Start on vertex_02 at (90,0) goes to (108,18) and End
  // on (0,0) to (18,18). Each shadow, one pixel right and down, is offset by +2 and −2 and is
  // logged before its label.
  SetPath({{0, 0, 0, 0, 30, 60}, {90, 0, 60, 60, 90, 0}});
  EXPECT_EQ(Send(&OverlayMainV2, kOfxInteractActionDraw, 0, 0, 2, 2), kOfxStatOK);
  ASSERT_GE(host_.draw_log.size(), 4u);
  EXPECT_EQ(host_.draw_log[2], "draw 1 n=33 first=0,0");  // after the shadow's colour and width
  auto texts = [&] {
    std::vector<std::string> t;
    for (const std::string& s : host_.draw_log) {
      if (s.rfind("text ", 0) == 0) t.push_back(s);
    }
    return t;
  };
  // Each label over its black shadow (1 pixel right, 1 down); Left + Baseline = 17.
  EXPECT_EQ(texts(), (Log{"text Start 110,16 17", "text Start 108,18 17", "text End 20,16 17", "text End 18,18 17"}));
  host_.draw_log.clear();
  // Reverse is written straight into the parameter, as a change by the user would leave it, and
  // the labels swap ends.
  host_.params.at("reverse")->i = 1;
  Send(&OverlayMainV2, kOfxInteractActionDraw, 0, 0, 2, 2);
  EXPECT_EQ(texts(), (Log{"text Start 20,16 17", "text Start 18,18 17", "text End 110,16 17", "text End 108,18 17"}));
}

// Without a draw context the overlay replies kOfxStatReplyDefault and makes no Draw suite call.
TEST_F(Overlay, DrawWithoutADrawContextIsLeftToTheHost) {
  SetPath({{0, 0, 0, 0, 0, 0}, {90, 0, 90, 0, 90, 0}});
  with_context_ = false;
  EXPECT_EQ(Send(&OverlayMainV2, kOfxInteractActionDraw, 0, 0), kOfxStatReplyDefault);
  EXPECT_TRUE(host_.draw_log.empty());
}

// Keys go unhandled on the V2 entry point, and an action name the V1 entry point does not know
// also gets kOfxStatReplyDefault.
TEST_F(Overlay, KeysAndUnknownActionsAreLeftToTheHost) {
  EXPECT_EQ(Send(&OverlayMainV2, kOfxInteractActionKeyDown, 0, 0), kOfxStatReplyDefault);
  EXPECT_EQ(Send(&OverlayMainV1, "NoSuchAction", 0, 0), kOfxStatReplyDefault);
}

}  // namespace
}  // namespace smeartrace::ofx
