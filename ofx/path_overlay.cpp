// The overlay interacts: the path editor's model wired to the host. Each action reads the path
// through the effect instance's parameters at the action's time, draws it (OpenGL for V1, the
// Draw suite for V2) or hands the pen to the model and writes what it returns inside the undo
// steps it asks for. The pen state lives in the interact instance's kOfxPropInstanceData.
#include "path_overlay.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "control_table.h"
#include "effect_params.h"
#include "host_suites.h"
#include "instance.h"
#include "ofx_error.h"
#include "overlay_drawing.h"
#include "path_overlay_model.h"

namespace smeartrace::ofx {
namespace {

bool Is(const char* action, const char* name) { return std::strcmp(action, name) == 0; }

OfxInteractHandle InteractOf(const void* handle) { return static_cast<OfxInteractHandle>(const_cast<void*>(handle)); }

// The interact's own property set, or null on a host without the interact suite.
OfxPropertySetHandle InteractProps(OfxInteractHandle interact) {
  const OfxInteractSuiteV1* suite = Suites().interact;
  OfxPropertySetHandle props = nullptr;
  if (suite == nullptr || suite->interactGetPropertySet(interact, &props) != kOfxStatOK) return nullptr;
  return props;
}

PenState* PenStateOf(OfxInteractHandle interact) {
  OfxPropertySetHandle props = InteractProps(interact);
  return props != nullptr ? static_cast<PenState*>(GetPointer(props, kOfxPropInstanceData)) : nullptr;
}

// The parameters the drawing shows: the host redraws the overlay when one of them changes.
std::vector<std::string> DrawnParams() {
  std::vector<std::string> names{kVertexCountParam, kClosedParam, ControlParamName(*FindControl(kParamReverse))};
  for (int i = 0; i < kMaxPathVertices; ++i) {
    for (VertexPart part : {VertexPart::kPosition, VertexPart::kIn, VertexPart::kOut})
      names.push_back(VertexParamName(i, part));
  }
  return names;
}

void CreateOverlay(OfxInteractHandle interact) {
  OfxPropertySetHandle props = InteractProps(interact);
  if (props == nullptr) return;
  SetPointer(props, kOfxPropInstanceData, new PenState);
  const std::vector<std::string> names = DrawnParams();
  std::vector<const char*> pointers;
  for (const std::string& name : names) pointers.push_back(name.c_str());
  SetStrings(props, kOfxInteractPropSlaveToParam, pointers);
}

void DestroyOverlay(OfxInteractHandle interact) {
  OfxPropertySetHandle props = InteractProps(interact);
  if (props == nullptr) return;
  delete static_cast<PenState*>(GetPointer(props, kOfxPropInstanceData));
  SetPointer(props, kOfxPropInstanceData, nullptr);
}

// What every draw, pen and focus action brings: the effect's parameters, the time, the pixel scale.
struct ActionArgs {
  const EffectParams* params = nullptr;
  OfxTime time = 0;
  Point pixel_scale{1, 1};
};

ActionArgs ReadArgs(OfxInteractHandle interact, OfxPropertySetHandle in_args) {
  ActionArgs args;
  void* effect = in_args != nullptr ? GetPointer(in_args, kOfxPropEffectInstance) : nullptr;
  if (effect == nullptr) {
    if (OfxPropertySetHandle props = InteractProps(interact)) effect = GetPointer(props, kOfxPropEffectInstance);
  }
  if (effect == nullptr) throw OfxError(kOfxStatErrBadHandle, "");
  args.params = &InstanceOf(static_cast<OfxImageEffectHandle>(effect)).params;
  args.time = GetDouble(in_args, kOfxPropTime);
  const double sx = GetDouble(in_args, kOfxInteractPropPixelScale, 0, 1.0);
  const double sy = GetDouble(in_args, kOfxInteractPropPixelScale, 1, 1.0);
  // A host giving no usable scale is taken to show one canonical unit per screen pixel.
  args.pixel_scale = {sx > 0 ? sx : 1.0, sy > 0 ? sy : 1.0};
  return args;
}

Point ToPoint(const OfxPointD& p) { return {p.x, p.y}; }
OfxPointD ToOfx(const Point& p) { return {p.x, p.y}; }

OverlayPath ReadPath(const ActionArgs& args) {
  const CanonicalPath canonical = args.params->PathAt(args.time);
  OverlayPath path;
  path.closed = canonical.closed;
  path.reversed = args.params->ValuesAt(args.time)[static_cast<size_t>(kParamReverse)] != 0;
  for (const CanonicalVertex& v : canonical.vertices)
    path.vertices.push_back({ToPoint(v.position), ToPoint(v.in), ToPoint(v.out)});
  return path;
}

// ---- Drawing -----------------------------------------------------------------------------------

struct SuiteTarget {
  const OfxDrawSuiteV1* suite;
  OfxDrawContextHandle context;
};

DrawSuiteCalls CallsFor(SuiteTarget& target) {
  DrawSuiteCalls calls;
  calls.user = &target;
  calls.set_colour = [](void* user, const Colour& c) {
    const auto* t = static_cast<SuiteTarget*>(user);
    const OfxRGBAColourF colour{c.r, c.g, c.b, c.a};
    t->suite->setColour(t->context, &colour);
  };
  calls.set_line_width = [](void* user, float width) {
    const auto* t = static_cast<SuiteTarget*>(user);
    t->suite->setLineWidth(t->context, width);
  };
  calls.set_line_stipple = [](void* user, Stipple pattern) {
    const auto* t = static_cast<SuiteTarget*>(user);
    t->suite->setLineStipple(t->context, static_cast<OfxDrawLineStipplePattern>(pattern));
  };
  calls.draw = [](void* user, PrimitiveKind kind, const Point* points, int count) {
    const auto* t = static_cast<SuiteTarget*>(user);
    std::vector<OfxPointD> ofx(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ofx[static_cast<size_t>(i)] = ToOfx(points[i]);
    t->suite->draw(t->context, static_cast<OfxDrawPrimitive>(kind), ofx.data(), count);
  };
  calls.draw_text = [](void* user, const char* text, Point pos, int alignment) {
    const auto* t = static_cast<SuiteTarget*>(user);
    const OfxPointD at = ToOfx(pos);
    t->suite->drawText(t->context, text, &at, alignment);
  };
  return calls;
}

enum class Api { kOpenGl, kDrawSuite };

OfxStatus Draw(Api api, OfxInteractHandle interact, OfxPropertySetHandle in_args) {
  const ActionArgs args = ReadArgs(interact, in_args);
  const PenState* state = PenStateOf(interact);
  const auto primitives = DrawOverlay(ReadPath(args), args.pixel_scale, OverlayView{state ? state->selected : -1});
  if (api == Api::kDrawSuite) {
    void* context = GetPointer(in_args, kOfxInteractPropDrawContext);
    if (Suites().draw == nullptr || context == nullptr) return kOfxStatReplyDefault;
    SuiteTarget target{Suites().draw, static_cast<OfxDrawContextHandle>(context)};
    DrawWithSuite(CallsFor(target), primitives);
    return kOfxStatOK;
  }
  // Without OpenGL there is nothing to draw with; the path still takes typed values.
  if (const GlFunctions* gl = SystemGl()) DrawWithGl(*gl, primitives, args.pixel_scale);
  return kOfxStatOK;
}

// ---- Pen -----------------------------------------------------------------------------------------

// Carries out what the model asks: the undo step around the writes, the vertex before the count
// (so a render the count starts sees the new vertex), then a redraw.
OfxStatus Apply(OfxInteractHandle interact, PenState& state, const ActionArgs& args, const PenResult& r) {
  const EffectParams& params = *args.params;
  if (r.begin_edit) params.EditBegin(r.edit_label);
  try {
    for (int i : r.changed_vertices) {
      const PathVertex& v = r.path.vertices[static_cast<size_t>(i)];
      params.WriteVertex(i, {ToOfx(v.position), ToOfx(v.in), ToOfx(v.out)}, args.time);
    }
    if (r.count_changed) params.WriteCount(static_cast<int>(r.path.vertices.size()), args.time);
  } catch (...) {
    // A refused write ends the drag and its undo step.
    if (state.bracket_open) params.EditEnd();
    const int selected = state.selected;
    state = PenState{};
    state.selected = selected;
    throw;
  }
  if (r.end_edit) params.EditEnd();
  if (r.redraw && Suites().interact != nullptr) Suites().interact->interactRedraw(interact);
  return r.consumed ? kOfxStatOK : kOfxStatReplyDefault;
}

OfxStatus Pen(const char* action, OfxInteractHandle interact, OfxPropertySetHandle in_args) {
  PenState* state = PenStateOf(interact);
  if (state == nullptr) return kOfxStatReplyDefault;
  const ActionArgs args = ReadArgs(interact, in_args);
  const OverlayPath path = ReadPath(args);
  const Point pen{GetDouble(in_args, kOfxInteractPropPenPosition, 0),
                  GetDouble(in_args, kOfxInteractPropPenPosition, 1)};
  if (Is(action, kOfxInteractActionPenDown))
    return Apply(interact, *state, args, PenDown(*state, path, pen, args.pixel_scale, kMaxPathVertices));
  if (Is(action, kOfxInteractActionPenMotion))
    return Apply(interact, *state, args, PenMotion(*state, path, pen, args.pixel_scale));
  return Apply(interact, *state, args, PenUp(*state, path, pen, args.pixel_scale));
}

OfxStatus Focus(OfxInteractHandle interact, OfxPropertySetHandle in_args) {
  PenState* state = PenStateOf(interact);
  if (state == nullptr) return kOfxStatReplyDefault;
  // Gaining focus starts afresh; losing it ends any drag the release of which never came.
  if (state->part == GrabPart::kNone && !state->bracket_open) return kOfxStatOK;
  const ActionArgs args = ReadArgs(interact, in_args);
  const PenResult r = LoseFocus(*state, ReadPath(args));
  Apply(interact, *state, args, r);
  return kOfxStatOK;
}

OfxStatus Dispatch(Api api, const char* action, const void* handle, OfxPropertySetHandle in_args) {
  const OfxInteractHandle interact = InteractOf(handle);
  if (Is(action, kOfxActionDescribe)) return kOfxStatOK;
  if (!Suites().property || !Suites().effect || !Suites().param) return kOfxStatReplyDefault;
  if (Is(action, kOfxActionCreateInstance)) {
    CreateOverlay(interact);
    return kOfxStatOK;
  }
  if (Is(action, kOfxActionDestroyInstance)) {
    DestroyOverlay(interact);
    return kOfxStatOK;
  }
  if (Is(action, kOfxInteractActionDraw)) return Draw(api, interact, in_args);
  if (Is(action, kOfxInteractActionPenDown) || Is(action, kOfxInteractActionPenMotion) ||
      Is(action, kOfxInteractActionPenUp))
    return Pen(action, interact, in_args);
  if (Is(action, kOfxInteractActionGainFocus) || Is(action, kOfxInteractActionLoseFocus))
    return Focus(interact, in_args);
  return kOfxStatReplyDefault;
}

// The overlay's failures stay inside it: a status for the host, no message (a draw or a pen
// motion repeats many times a second).
OfxStatus Guarded(Api api, const char* action, const void* handle, OfxPropertySetHandle in_args) {
  if (action == nullptr || handle == nullptr) return kOfxStatErrBadHandle;
  try {
    return Dispatch(api, action, handle, in_args);
  } catch (const OfxError& error) {
    return error.status();
  } catch (const std::bad_alloc&) {
    return kOfxStatErrMemory;
  } catch (...) {
    return kOfxStatFailed;
  }
}

}  // namespace

OfxStatus OverlayMainV1(const char* action, const void* handle, OfxPropertySetHandle in_args, OfxPropertySetHandle) {
  return Guarded(Api::kOpenGl, action, handle, in_args);
}

OfxStatus OverlayMainV2(const char* action, const void* handle, OfxPropertySetHandle in_args, OfxPropertySetHandle) {
  return Guarded(Api::kDrawSuite, action, handle, in_args);
}

}  // namespace smeartrace::ofx
