// Two ways to put the overlay's primitives on screen: through the host's Draw suite (for
// OverlayInteractV2) or through OpenGL 1.x immediate mode (for OverlayInteractV1), whose
// functions are looked up at run time so the bundle links no OpenGL library.
#pragma once

#include <vector>

#include "path_overlay_model.h"

namespace smeartrace::ofx {

// The Draw suite's drawing calls (setColour, setLineWidth, setLineStipple, draw, drawText) for one
// Draw action: `user` is handed to each, and carries the suite and its draw context.
struct DrawSuiteCalls {
  void* user = nullptr;
  void (*set_colour)(void* user, const Colour& colour) = nullptr;
  void (*set_line_width)(void* user, float width) = nullptr;
  void (*set_line_stipple)(void* user, Stipple pattern) = nullptr;
  void (*draw)(void* user, PrimitiveKind kind, const Point* points, int count) = nullptr;
  void (*draw_text)(void* user, const char* text, Point pos, int alignment) = nullptr;
};

// Sets colour, width and stipple only when they change, and leaves out primitives without points.
void DrawWithSuite(const DrawSuiteCalls& calls, const std::vector<DrawPrimitive>& primitives);

// The OpenGL 1.1 functions the overlay draws with (OpenGL's calling convention on Windows).
#if defined(_WIN32)
#define SMEARTRACE_GL_CALL __stdcall
#else
#define SMEARTRACE_GL_CALL
#endif
struct GlFunctions {
  void(SMEARTRACE_GL_CALL* Begin)(unsigned mode) = nullptr;
  void(SMEARTRACE_GL_CALL* End)() = nullptr;
  void(SMEARTRACE_GL_CALL* Vertex2d)(double x, double y) = nullptr;
  void(SMEARTRACE_GL_CALL* Color4f)(float r, float g, float b, float a) = nullptr;
  void(SMEARTRACE_GL_CALL* LineWidth)(float width) = nullptr;
  void(SMEARTRACE_GL_CALL* LineStipple)(int factor, unsigned short pattern) = nullptr;
  void(SMEARTRACE_GL_CALL* Enable)(unsigned capability) = nullptr;
  void(SMEARTRACE_GL_CALL* Disable)(unsigned capability) = nullptr;
  void(SMEARTRACE_GL_CALL* BlendFunc)(unsigned source, unsigned destination) = nullptr;
  void(SMEARTRACE_GL_CALL* PushAttrib)(unsigned mask) = nullptr;
  void(SMEARTRACE_GL_CALL* PopAttrib)() = nullptr;
};

// The OpenGL values used (OpenGL 1.1).
namespace gl {
inline constexpr unsigned kLines = 0x0001, kLineLoop = 0x0002, kLineStrip = 0x0003, kQuads = 0x0007, kPolygon = 0x0009;
inline constexpr unsigned kBlend = 0x0BE2, kLineStipple = 0x0B24;
inline constexpr unsigned kSrcAlpha = 0x0302, kOneMinusSrcAlpha = 0x0303;
inline constexpr unsigned kCurrentBit = 0x00000001, kLineBit = 0x00000004, kEnableBit = 0x00002000,
                          kColorBufferBit = 0x00004000;
}  // namespace gl

// The process's OpenGL (libGL on Linux, opengl32.dll on Windows), looked up once; nullptr when it
// cannot be found whole.
const GlFunctions* SystemGl();

// Ellipse outlines are drawn with this many sides.
inline constexpr int kGlEllipseSides = 32;

// Draws in the current GL projection (canonical coordinates, as a V1 overlay's Draw sets it up),
// blending over what is there, and leaves the GL state as it found it. Text is drawn in stroke
// letters, for which `pixel_scale` gives their screen size.
void DrawWithGl(const GlFunctions& gl, const std::vector<DrawPrimitive>& primitives, Point pixel_scale);

// The GL stipple (factor, 16-bit pattern) for each of the Draw suite's patterns.
struct GlStipple {
  int factor;
  unsigned short pattern;
};
GlStipple GlStippleOf(Stipple stipple);

}  // namespace smeartrace::ofx
