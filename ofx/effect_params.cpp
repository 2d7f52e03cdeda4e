// Defining the parameters from the control table and the path's layout, and reading and writing
// them through an instance's handles.
#include "effect_params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host_suites.h"
#include "ofx_error.h"

namespace smeartrace::ofx {
namespace {

// Both tables are indexed by VertexPart's value (kPosition 0, kIn 1, kOut 2), so their order must
// match the enum.
constexpr const char* kPartSuffix[] = {"", "_in", "_out"};
constexpr const char* kPartLabel[] = {"Vertex", "In", "Out"};

// Gives all three labels the same text. A non-null parent places the parameter in that group. The
// returned property set takes the type-specific settings.
OfxPropertySetHandle Define(OfxParamSetHandle set, const char* type, const std::string& name, const char* label,
                            const char* parent) {
  OfxPropertySetHandle props = nullptr;
  Check(Suites().param->paramDefine(set, type, name.c_str(), &props));
  // The label first: setting it resets the short and long ones, which hosts show where the
  // label does not fit or more room is left (else they show the script name).
  SetString(props, kOfxPropLabel, label);
  SetString(props, kOfxPropShortLabel, label);
  SetString(props, kOfxPropLongLabel, label);
  if (parent) SetString(props, kOfxParamPropParent, parent);
  return props;
}

// The name comes from ControlParamName, the same function EffectParams uses to look the handle up,
// so definition and lookup cannot drift apart.
void DefineControl(OfxParamSetHandle set, const ControlInfo& control) {
  const std::string name = ControlParamName(control);
  OfxPropertySetHandle props = nullptr;
  switch (control.type) {
    case ControlType::kFloatSlider:
      props = Define(set, kOfxParamTypeDouble, name, control.name, nullptr);
      SetString(props, kOfxParamPropDoubleType, kOfxParamDoubleTypePlain);
      SetDouble(props, kOfxParamPropDefault, control.dflt);
      // The range first: setting it resets the display range, which some hosts clamp to.
      SetDouble(props, kOfxParamPropMin, control.valid_min);
      SetDouble(props, kOfxParamPropMax, control.valid_max);
      SetDouble(props, kOfxParamPropDisplayMin, control.slider_min);
      SetDouble(props, kOfxParamPropDisplayMax, control.slider_max);
      SetInt(props, kOfxParamPropDigits, control.precision);
      // The step is one unit of the last shown digit: precision 2 gives 10^-2 = 0.01.
      SetDouble(props, kOfxParamPropIncrement, std::pow(10.0, -control.precision));
      break;
    case ControlType::kIntegerSlider:
      props = Define(set, kOfxParamTypeInteger, name, control.name, nullptr);
      // The table's values are converted by truncation toward zero, so 2.9 would become 2.
      SetInt(props, kOfxParamPropDefault, static_cast<int>(control.dflt));
      SetInt(props, kOfxParamPropMin, static_cast<int>(control.valid_min));
      SetInt(props, kOfxParamPropMax, static_cast<int>(control.valid_max));
      SetInt(props, kOfxParamPropDisplayMin, static_cast<int>(control.slider_min));
      SetInt(props, kOfxParamPropDisplayMax, static_cast<int>(control.slider_max));
      break;
    case ControlType::kCheckbox:
      props = Define(set, kOfxParamTypeBoolean, name, control.name, nullptr);
      // Any nonzero default counts as on.
      SetInt(props, kOfxParamPropDefault, control.dflt != 0.0f ? 1 : 0);
      // The module's checkboxes take keys in its host (none is declared unable to), and the
      // renderer takes keys for them; a boolean does not animate unless asked.
      SetInt(props, kOfxParamPropAnimates, 1);
      break;
    default:
      // Returning here also skips the hint below, where props would still be null.
      return;  // the path has parameters of its own
  }
  // A hint is set only when the unit text is non-empty.
  if (*control.unit) SetString(props, kOfxParamPropHint, control.unit);
}

// Each child below names kPathGroup as its parent, and the group starts open.
void DefinePath(OfxParamSetHandle set) {
  OfxPropertySetHandle group = Define(set, kOfxParamTypeGroup, kPathGroup, "Path", nullptr);
  SetInt(group, kOfxParamPropGroupOpen, 1);

  OfxPropertySetHandle count = Define(set, kOfxParamTypeInteger, kVertexCountParam, "Vertices", kPathGroup);
  SetInt(count, kOfxParamPropDefault, 0);
  SetInt(count, kOfxParamPropMin, 0);
  // The maximum matches the number of vertex parameters defined below; PathAt still clamps
  // whatever the host returns.
  SetInt(count, kOfxParamPropMax, kMaxPathVertices);
  SetInt(count, kOfxParamPropDisplayMin, 0);
  SetInt(count, kOfxParamPropDisplayMax, kMaxPathVertices);
  SetString(count, kOfxParamPropHint, "how many of the vertices below the path uses; a click in the viewer adds one");

  OfxPropertySetHandle closed = Define(set, kOfxParamTypeBoolean, kClosedParam, "Closed", kPathGroup);
  SetInt(closed, kOfxParamPropDefault, 0);
  SetInt(closed, kOfxParamPropAnimates, 1);  // part of the path, which animates in the module's host
  SetString(closed, kOfxParamPropHint, "joins the last vertex back to the first");

  // Defines 32 × 3 = 96 two-dimensional parameters. Index 6, part 1 gives name "vertex_07_in" and
  // label "In 7".
  for (int i = 0; i < kMaxPathVertices; ++i) {
    for (int part = 0; part < 3; ++part) {
      const std::string label = std::string(kPartLabel[part]) + " " + std::to_string(i + 1);
      OfxPropertySetHandle props =
          Define(set, kOfxParamTypeDouble2D, VertexParamName(i, static_cast<VertexPart>(part)), label.c_str(), kPathGroup);
      SetString(props, kOfxParamPropDoubleType, kOfxParamDoubleTypeXYAbsolute);
      SetString(props, kOfxParamPropDefaultCoordinateSystem, kOfxParamCoordinatesCanonical);
      // The default is set per dimension: index 0 for x, index 1 for y.
      SetDouble(props, kOfxParamPropDefault, 0.0, 0);
      SetDouble(props, kOfxParamPropDefault, 0.0, 1);
      // Every vertex starts hidden; ShowVertices reveals those below the current count on an
      // instance.
      SetInt(props, kOfxParamPropSecret, 1);  // shown once the count reaches it
      if (part != 0) SetString(props, kOfxParamPropHint, "the handle's position, not an offset from the vertex");
    }
  }

  OfxPropertySetHandle data = Define(set, kOfxParamTypeString, kPathDataParam, "Path data", kPathGroup);
  SetString(data, kOfxParamPropStringMode, kOfxParamStringIsMultiLine);
  SetString(data, kOfxParamPropDefault, "");
  SetInt(data, kOfxParamPropAnimates, 0);
  // Edits to the text do not trigger a re-render; the two buttons carry it to and from the
  // vertices.
  SetInt(data, kOfxParamPropEvaluateOnChange, 0);
  SetString(data, kOfxParamPropHint,
            "SVG path data in image pixels, rows from the top, as the renderer and the playground take it");

  OfxPropertySetHandle from = Define(set, kOfxParamTypePushButton, kPathFromDataParam, "Set path from data", kPathGroup);
  SetString(from, kOfxParamPropHint, "replaces the vertices with the path in Path data");
  OfxPropertySetHandle to = Define(set, kOfxParamTypePushButton, kPathToDataParam, "Write path to data", kPathGroup);
  SetString(to, kOfxParamPropHint, "writes the vertices into Path data");
}

// A failed key query counts as no keys.
bool HasKeys(OfxParamHandle param) {
  unsigned int keys = 0;
  return Suites().param->paramGetNumKeys(param, &keys) == kOfxStatOK && keys > 0;
}

// A parameter that already has keys gets a key at `time`. One without keys gets its plain value
// changed, so writing never starts animation by itself.
void SetPoint(OfxParamHandle param, const OfxPointD& point, OfxTime time) {
  const auto& suite = *Suites().param;
  if (HasKeys(param)) {
    Check(suite.paramSetValueAtTime(param, time, point.x, point.y));
  } else {
    Check(suite.paramSetValue(param, point.x, point.y));
  }
}

void SetInteger(OfxParamHandle param, int value, OfxTime time) {
  const auto& suite = *Suites().param;
  if (HasKeys(param)) {
    Check(suite.paramSetValueAtTime(param, time, value));
  } else {
    Check(suite.paramSetValue(param, value));
  }
}

// Reads at `time` even when the parameter does not animate.
OfxPointD PointAt(OfxParamHandle param, OfxTime time) {
  OfxPointD point{0, 0};
  Check(Suites().param->paramGetValueAtTime(param, time, &point.x, &point.y));
  return point;
}

int IntAt(OfxParamHandle param, OfxTime time) {
  int value = 0;
  Check(Suites().param->paramGetValueAtTime(param, time, &value));
  return value;
}

}  // namespace

std::string ControlParamName(const ControlInfo& control) {
  std::string name = OptionName(control.name);
  // Every '-' becomes '_'.
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

// "%02d" pads the one-based index to two digits: index 6 gives "vertex_07". The part's value
// indexes kPartSuffix directly.
std::string VertexParamName(int index, VertexPart part) {
  char name[32];
  std::snprintf(name, sizeof name, "vertex_%02d%s", index + 1, kPartSuffix[static_cast<int>(part)]);
  return name;
}

void DefineParams(OfxParamSetHandle set) {
  for (const ControlInfo& control : ControlTable()) DefineControl(set, control);
  // After the thirteen controls: a property of the clip's pixels rather than of the look, so it
  // does not animate. Off, as the renderer has it: hidden colour would smear into a halo.
  OfxPropertySetHandle keep = Define(set, kOfxParamTypeBoolean, kKeepHiddenColourParam, "Keep Hidden Colour", nullptr);
  SetInt(keep, kOfxParamPropDefault, 0);
  SetInt(keep, kOfxParamPropAnimates, 0);
  SetString(keep, kOfxParamPropHint,
            "off: colour under alpha 0 reaches the effect as 0, as from premultiplied pixels, so it cannot smear "
            "into a visible halo; on: it reaches the effect as the host gave it");
  DefinePath(set);
}

// Resolves every handle by name once, through Handle, which throws on any name the host cannot
// find. Path-type controls are skipped, as DefineControl defines nothing for them, and their slots
// stay null.
EffectParams::EffectParams(OfxImageEffectHandle effect) {
  Check(Suites().effect->getParamSet(effect, &set_));
  for (const ControlInfo& control : ControlTable()) {
    if (control.type != ControlType::kPath) controls_[static_cast<size_t>(control.index)] = Handle(ControlParamName(control));
  }
  keep_hidden_colour_ = Handle(kKeepHiddenColourParam);
  count_ = Handle(kVertexCountParam);
  closed_ = Handle(kClosedParam);
  data_ = Handle(kPathDataParam);
  for (int i = 0; i < kMaxPathVertices; ++i) {
    for (int part = 0; part < 3; ++part)
      vertices_[static_cast<size_t>(i)][static_cast<size_t>(part)] = Handle(VertexParamName(i, static_cast<VertexPart>(part)));
  }
}

// A host that reports success but hands back a null handle is still turned into an OfxError.
OfxParamHandle EffectParams::Handle(const std::string& name) const {
  OfxParamHandle handle = nullptr;
  Check(Suites().param->paramGetHandle(set_, name.c_str(), &handle, nullptr));
  if (!handle) throw OfxError(kOfxStatErrBadHandle, "the host gave no handle for parameter " + name);
  return handle;
}

// Values start zeroed, so a path-type control's slot stays 0. Integers are widened to double, and
// checkboxes are folded to exactly 1.0 or 0.0.
ControlValues EffectParams::ValuesAt(OfxTime time) const {
  ControlValues values{};
  const auto& suite = *Suites().param;
  for (const ControlInfo& control : ControlTable()) {
    const OfxParamHandle handle = controls_[static_cast<size_t>(control.index)];
    double& value = values[static_cast<size_t>(control.index)];
    if (control.type == ControlType::kFloatSlider) {
      Check(suite.paramGetValueAtTime(handle, time, &value));
    } else if (control.type == ControlType::kIntegerSlider) {
      value = IntAt(handle, time);
    } else if (control.type == ControlType::kCheckbox) {
      value = IntAt(handle, time) != 0 ? 1.0 : 0.0;
    }
  }
  return values;
}

bool EffectParams::KeepHiddenColour(OfxTime time) const { return IntAt(keep_hidden_colour_, time) != 0; }

CanonicalPath EffectParams::PathAt(OfxTime time) const {
  CanonicalPath path;
  // A stored count of 40 reads as 32, and -1 as 0. Only the first `count` vertices are read, with
  // all three points of each.
  const int count = std::clamp(IntAt(count_, time), 0, kMaxPathVertices);
  path.closed = IntAt(closed_, time) != 0;
  path.vertices.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto& handles = vertices_[static_cast<size_t>(i)];
    path.vertices[static_cast<size_t>(i)] = {PointAt(handles[0], time), PointAt(handles[1], time), PointAt(handles[2], time)};
  }
  return path;
}

void EffectParams::WriteVertex(int index, const CanonicalVertex& vertex, OfxTime time) const {
  // An index outside 0..31 is ignored without error.
  if (index < 0 || index >= kMaxPathVertices) return;
  const auto& handles = vertices_[static_cast<size_t>(index)];
  SetPoint(handles[0], vertex.position, time);
  SetPoint(handles[1], vertex.in, time);
  SetPoint(handles[2], vertex.out, time);
}

// A path longer than 32 is cut to its first 32 vertices. Vertex parameters beyond the new count
// keep their old values, only hidden. Each write follows SetPoint and SetInteger: a key where keys
// exist, a plain value otherwise.
void EffectParams::WritePath(const CanonicalPath& path, OfxTime time) const {
  const int count = std::min<int>(static_cast<int>(path.vertices.size()), kMaxPathVertices);
  for (int i = 0; i < count; ++i) WriteVertex(i, path.vertices[static_cast<size_t>(i)], time);
  SetInteger(closed_, path.closed ? 1 : 0, time);
  SetInteger(count_, count, time);
  ShowVertices(count);
}

// 40 is stored as 32; a negative count is stored as 0.
void EffectParams::WriteCount(int count, OfxTime time) const {
  count = std::clamp(count, 0, kMaxPathVertices);
  SetInteger(count_, count, time);
  ShowVertices(count);
}

// Walks all 96 vertex parameters. A count of 3 shows indices 0..2 and hides the rest. A parameter
// whose property set cannot be fetched is left as it was.
void EffectParams::ShowVertices(int count) const {
  for (int i = 0; i < kMaxPathVertices; ++i) {
    for (OfxParamHandle handle : vertices_[static_cast<size_t>(i)]) {
      OfxPropertySetHandle props = nullptr;
      if (Suites().param->paramGetPropertySet(handle, &props) == kOfxStatOK && props)
        SetInt(props, kOfxParamPropSecret, i < count ? 0 : 1);
    }
  }
}

std::string EffectParams::PathData() const {
  char* value = nullptr;
  Check(Suites().param->paramGetValue(data_, &value));
  // A null string from the host reads as empty.
  return value ? std::string(value) : std::string();
}

void EffectParams::SetPathData(const std::string& data) const {
  Check(Suites().param->paramSetValue(data_, data.c_str()));
}

// The host's status is not checked; the caller must pair each EditBegin with an EditEnd.
void EffectParams::EditBegin(const char* label) const { Suites().param->paramEditBegin(set_, label); }

void EffectParams::EditEnd() const { Suites().param->paramEditEnd(set_); }

}  // namespace smeartrace::ofx
