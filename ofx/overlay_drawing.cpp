// The overlay's two drawing back ends: forwarding primitives to the host's Draw suite, and
// drawing them with OpenGL 1.x found at run time (dlsym on Linux, GetProcAddress on Windows).
#include "overlay_drawing.h"

#include <cmath>
#include <numbers>

#include "stroke_font.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace smeartrace::ofx {

// The first primitive with points sets the colour. The first line-type primitive sets the width
// and stipple. After that, a call goes out only when the value differs from the last one set. For
// example, three solid lines of one colour and width 1.5 make one set_colour, one set_line_width,
// one set_line_stipple and three draw calls.
void DrawWithSuite(const DrawSuiteCalls& calls, const std::vector<DrawPrimitive>& primitives) {
  bool colour_set = false, line_set = false;
  Colour colour;
  float width = 0;
  Stipple stipple = Stipple::kSolid;
  for (const DrawPrimitive& p : primitives) {
    // Empty primitives are skipped before any state is touched, so they cause no calls at all.
    if (p.points.empty()) continue;
    if (!colour_set || !(p.colour == colour)) calls.set_colour(calls.user, p.colour);
    colour = p.colour;
    colour_set = true;
    // Text needs only the colour, so the line state and line_set stay as the last line primitive
    // left them.
    if (p.kind == PrimitiveKind::kText) {
      calls.draw_text(calls.user, p.text.c_str(), p.points[0], p.alignment);
      continue;
    }
    if (!line_set || p.line_width != width) calls.set_line_width(calls.user, p.line_width);
    if (!line_set || p.stipple != stipple) calls.set_line_stipple(calls.user, p.stipple);
    width = p.line_width;
    stipple = p.stipple;
    line_set = true;
    calls.draw(calls.user, p.kind, p.points.data(), static_cast<int>(p.points.size()));
  }
}

// kSolid, and any value outside the switch, gets factor 1 with all 16 bits set, which GL draws as
// an unbroken line.
GlStipple GlStippleOf(Stipple stipple) {
  switch (stipple) {
    case Stipple::kDot: return {2, 0x5555};
    case Stipple::kDash: return {1, 0x00FF};
    case Stipple::kAltDash: return {1, 0x0F0F};
    case Stipple::kDotDash: return {1, 0x18FF};
    case Stipple::kSolid: break;
  }
  return {1, 0xFFFF};
}

namespace {

void Vertices(const GlFunctions& gl, unsigned mode, const std::vector<Point>& points) {
  gl.Begin(mode);
  for (const Point& p : points) gl.Vertex2d(p.x, p.y);
  gl.End();
}

}  // namespace

// PushAttrib saves the current colour, the line width and stipple, the enable flags and the blend
// function. PopAttrib at the end restores all of these.
void DrawWithGl(const GlFunctions& gl, const std::vector<DrawPrimitive>& primitives, Point pixel_scale) {
  gl.PushAttrib(gl::kCurrentBit | gl::kLineBit | gl::kEnableBit | gl::kColorBufferBit);
  gl.Enable(gl::kBlend);
  gl.BlendFunc(gl::kSrcAlpha, gl::kOneMinusSrcAlpha);
  for (const DrawPrimitive& p : primitives) {
    if (p.points.empty()) continue;
    // Colour and width are set for every primitive here, unlike the suite path.
    gl.Color4f(p.colour.r, p.colour.g, p.colour.b, p.colour.a);
    gl.LineWidth(p.line_width);
    // Text is drawn as stroke segments, so stippling is turned off to keep the letters whole.
    if (p.stipple == Stipple::kSolid || p.kind == PrimitiveKind::kText) {
      gl.Disable(gl::kLineStipple);
    } else {
      const GlStipple s = GlStippleOf(p.stipple);
      gl.LineStipple(s.factor, s.pattern);
      gl.Enable(gl::kLineStipple);
    }
    switch (p.kind) {
      case PrimitiveKind::kLines: Vertices(gl, gl::kLines, p.points); break;
      case PrimitiveKind::kLineStrip: Vertices(gl, gl::kLineStrip, p.points); break;
      case PrimitiveKind::kLineLoop: Vertices(gl, gl::kLineLoop, p.points); break;
      case PrimitiveKind::kPolygon: Vertices(gl, gl::kPolygon, p.points); break;
      case PrimitiveKind::kRectangle:
        // Opposite corners a=(0,0) and b=(4,2) give the quad (0,0),(4,0),(4,2),(0,2). With fewer
        // than two points, nothing is drawn.
        if (p.points.size() >= 2) {
          const Point a = p.points[0], b = p.points[1];
          Vertices(gl, gl::kQuads, {a, {b.x, a.y}, b, {a.x, b.y}});
        }
        break;
      case PrimitiveKind::kEllipse:
        // The ellipse fills the box from a to b. For a=(0,0) and b=(4,2), the centre is (2,1) and
        // the radii are (2,1). Step k=0 gives (4,1), and k=8 (angle pi/2) gives (2,2).
        if (p.points.size() >= 2) {
          const Point a = p.points[0], b = p.points[1];
          const Point c{(a.x + b.x) / 2, (a.y + b.y) / 2}, r{(b.x - a.x) / 2, (b.y - a.y) / 2};
          std::vector<Point> loop;
          for (int k = 0; k < kGlEllipseSides; ++k) {
            const double angle = 2 * std::numbers::pi * k / kGlEllipseSides;
            loop.push_back({c.x + r.x * std::cos(angle), c.y + r.y * std::sin(angle)});
          }
          Vertices(gl, gl::kLineLoop, loop);
        }
        break;
      case PrimitiveKind::kText:
        // GL_LINES takes the returned points two at a time, so each pair is one stroke.
        Vertices(gl, gl::kLines,
                 StrokeTextLines(p.text, p.points[0], p.alignment, overlay_style::kLabelCapHeight, pixel_scale));
        break;
    }
  }
  gl.PopAttrib();
}

namespace {

#if defined(_WIN32)
void* Symbol(const char* name) {
  // This runs once, thread-safely, as a function-local static. It reuses the opengl32.dll already
  // in the process before loading it. A failed load stays null and is never retried.
  static HMODULE library = [] {
    HMODULE m = GetModuleHandleA("opengl32.dll");
    return m != nullptr ? m : LoadLibraryA("opengl32.dll");
  }();
  if (library == nullptr) return nullptr;
  // GetProcAddress returns a function pointer, so the result is cast through a function-pointer
  // type to reach void*.
  return reinterpret_cast<void*>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}
#else
void* Symbol(const char* name) {
  // The host showing a V1 overlay has OpenGL loaded already; otherwise open it ourselves (kept
  // open for the life of the process, as the host keeps its own).
  if (void* f = dlsym(RTLD_DEFAULT, name)) return f;
  // The versioned name is tried first, then the unversioned one. Either way, the result is cached
  // for the life of the process.
  static void* library = [] {
    void* l = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    return l != nullptr ? l : dlopen("libGL.so", RTLD_LAZY | RTLD_LOCAL);
  }();
  return library != nullptr ? dlsym(library, name) : nullptr;
}
#endif

template <typename F>
bool Resolve(F& f, const char* name) {
  // Converts the looked-up address to the exact function-pointer type of the GlFunctions member.
  f = reinterpret_cast<F>(Symbol(name));
  return f != nullptr;
}

}  // namespace

const GlFunctions* SystemGl() {
  // The table is filled once, on the first call. The && chain stops at the first missing name, and
  // a partial table is never returned, so a nullptr result is cached too. gl is static, so the
  // pointer returned stays valid.
  static const GlFunctions* const found = []() -> const GlFunctions* {
    static GlFunctions gl;
    const bool whole = Resolve(gl.Begin, "glBegin") && Resolve(gl.End, "glEnd") && Resolve(gl.Vertex2d, "glVertex2d") &&
                       Resolve(gl.Color4f, "glColor4f") && Resolve(gl.LineWidth, "glLineWidth") &&
                       Resolve(gl.LineStipple, "glLineStipple") && Resolve(gl.Enable, "glEnable") &&
                       Resolve(gl.Disable, "glDisable") && Resolve(gl.BlendFunc, "glBlendFunc") &&
                       Resolve(gl.PushAttrib, "glPushAttrib") && Resolve(gl.PopAttrib, "glPopAttrib");
    return whole ? &gl : nullptr;
  }();
  return found;
}

}  // namespace smeartrace::ofx
