// The plug-in's parameters: the module's controls from its control table, Keep Hidden Colour (how
// colour under zero alpha reaches the engine, a choice the module leaves to its host), then the
// path (up to 32 vertices with their handles, a count, a Closed switch, and SVG path data with two
// buttons).
// Defined once in each context; read at a render's time through the handles of an instance.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "control_settings.h"
#include "control_table.h"
#include "ofx_api.h"

namespace smeartrace::ofx {

inline constexpr int kMaxPathVertices = 32;

// Parameter names (the hosts' script names).
inline constexpr char kKeepHiddenColourParam[] = "keep_hidden_colour";
inline constexpr char kPathGroup[] = "path";
inline constexpr char kVertexCountParam[] = "path_vertex_count";
inline constexpr char kClosedParam[] = "path_closed";
inline constexpr char kPathDataParam[] = "path_data";
inline constexpr char kPathFromDataParam[] = "path_from_data";
inline constexpr char kPathToDataParam[] = "path_to_data";

// The name of a control: its option spelling with underscores ("Start Fall Off" -> "start_fall_off").
std::string ControlParamName(const ControlInfo& control);

// "vertex_07", "vertex_07_in", "vertex_07_out" for vertex index 6.
enum class VertexPart { kPosition, kIn, kOut };
std::string VertexParamName(int index, VertexPart part);

// Defines every parameter on a context descriptor's parameter set.
void DefineParams(OfxParamSetHandle set);

// One vertex in canonical coordinates: its position and the absolute positions of its handles.
struct CanonicalVertex {
  OfxPointD position{0, 0};
  OfxPointD in{0, 0};
  OfxPointD out{0, 0};
};

struct CanonicalPath {
  std::vector<CanonicalVertex> vertices;
  bool closed = false;
};

// The parameters of one instance, by handle.
class EffectParams {
 public:
  explicit EffectParams(OfxImageEffectHandle effect);

  OfxParamSetHandle set() const { return set_; }

  // The controls' values at `time`.
  ControlValues ValuesAt(OfxTime time) const;

  // Whether colour under zero alpha reaches the engine as it came (else as 0).
  bool KeepHiddenColour(OfxTime time) const;

  // The path at `time`: the count held within 0..32, the vertices in use.
  CanonicalPath PathAt(OfxTime time) const;

  // Writes the path (count, Closed and every vertex in use) at `time`: as a key where the
  // parameter already has keys, as its value otherwise. Only in interactive actions.
  void WritePath(const CanonicalPath& path, OfxTime time) const;
  void WriteVertex(int index, const CanonicalVertex& vertex, OfxTime time) const;
  // Writes the vertex count alone (held within 0..32), as WritePath does, and shows the vertices in use.
  void WriteCount(int count, OfxTime time) const;

  // Hides the vertex parameters beyond `count` and shows the others.
  void ShowVertices(int count) const;

  // The SVG path data string, and writing it.
  std::string PathData() const;
  void SetPathData(const std::string& data) const;

  // One undo step around plug-in writes.
  void EditBegin(const char* label) const;
  void EditEnd() const;

 private:
  OfxParamHandle Handle(const std::string& name) const;

  OfxParamSetHandle set_ = nullptr;
  std::array<OfxParamHandle, kParamCount> controls_{};
  OfxParamHandle keep_hidden_colour_ = nullptr;
  OfxParamHandle count_ = nullptr;
  OfxParamHandle closed_ = nullptr;
  OfxParamHandle data_ = nullptr;
  std::array<std::array<OfxParamHandle, 3>, kMaxPathVertices> vertices_{};
};

}  // namespace smeartrace::ofx
