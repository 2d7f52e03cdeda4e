// The path-data buttons read and write SVG path data through the path-data library the renderer
// reads it with, in the pixels of the source image at full resolution, so a path drawn for the
// renderer or in the playground lands on the same pixels here.
#include "instance_changed.h"

#include <cmath>
#include <exception>
#include <string>

#include "host_suites.h"
#include "ofx_error.h"
#include "svg_path_data.h"

namespace smeartrace::ofx {
namespace {

// Nothing is written unless every check passes: a parse exception, fewer than two vertices, too
// many vertices or a non-finite coordinate each posts an error to the user and returns with the
// path parameters as they were.
void SetPathFromData(const Instance& instance, OfxTime time) {
  const std::string data = instance.params.PathData();
  std::vector<PF_PathVertex> vertices;
  try {
    vertices = path_data::ParseSvgPathData(data);
  } catch (const std::exception& error) {
    // The parser's own text follows the prefix, so the user sees which part of the data it
    // rejected.
    PostMessage(instance.effect, kOfxMessageError, std::string("Smeartrace: Path data: ") + error.what());
    return;
  }
  if (vertices.size() < 2) {
    PostMessage(instance.effect, kOfxMessageError,
                "Smeartrace: Path data holds no segment; give a move and at least one line or curve, "
                "such as \"M 100 300 C 200 100 400 100 500 300\"");
    return;
  }
  CanonicalPath path = FromLayerPixels(vertices, PathDataGrid(instance, time));
  // The count is checked on the mapped path, the one WritePath would store, not on the parsed
  // list.
  if (path.vertices.size() > static_cast<size_t>(kMaxPathVertices)) {
    PostMessage(instance.effect, kOfxMessageError,
                "Smeartrace: Path data has " + std::to_string(path.vertices.size()) + " vertices; the path holds at most " +
                    std::to_string(kMaxPathVertices));
    return;
  }
  if (!IsFinite(path)) {
    PostMessage(instance.effect, kOfxMessageError, "Smeartrace: Path data has a number too large to place");
    return;
  }
  // The writes sit inside one edit block, so the host can treat all the changed vertex parameters
  // as a single undoable change.
  instance.params.EditBegin("Set path from data");
  instance.params.WritePath(path, time);
  instance.params.EditEnd();
}

void WriteDataFromPath(const Instance& instance, OfxTime time) {
  // Reads the path as it stands at this time and writes it into the path-data string in the grid's
  // pixels, the reverse of SetPathFromData.
  const CanonicalPath path = instance.params.PathAt(time);
  PixelGrid grid = PathDataGrid(instance, time);
  CanonicalPath open = path;
  open.closed = false;  // the writer closes it
  const std::string data = path_data::WritePathData(ToLayerPixels(open, grid), path.closed);
  instance.params.SetPathData(data);
}

}  // namespace

// Starts from PixelGrid's defaults and replaces a field only when the host answers: a pixel aspect
// of 2.0 and a region whose x1 is 100 and y2 is 1080 give left 50 and top 1080; a zero, negative
// or non-finite aspect keeps the default.
PixelGrid PathDataGrid(const Instance& instance, OfxTime time) {
  PixelGrid grid;
  OfxPropertySetHandle clip_props = nullptr;
  if (Suites().effect->clipGetPropertySet(instance.source, &clip_props) == kOfxStatOK) {
    const double par = GetDouble(clip_props, kOfxImagePropPixelAspectRatio, 0, 1.0);
    if (std::isfinite(par) && par > 0.0) grid.pixel_aspect = par;
  }
  OfxRectD rod{0, 0, 0, 0};
  if (Suites().effect->clipGetRegionOfDefinition(instance.source, time, &rod) == kOfxStatOK && std::isfinite(rod.x1) &&
      std::isfinite(rod.y2)) {
    grid.left = rod.x1 / grid.pixel_aspect;
    grid.top = rod.y2;
  }
  return grid;
}

OfxStatus InstanceChanged(Instance& instance, OfxPropertySetHandle in_args) {
  // Changes that are not to a parameter, and parameters not named below, reply default so the host
  // does its own handling.
  if (GetString(in_args, kOfxPropType) != kOfxTypeParameter) return kOfxStatReplyDefault;
  const std::string name = GetString(in_args, kOfxPropName);
  const OfxTime time = GetDouble(in_args, kOfxPropTime);
  if (name == kPathFromDataParam) {
    SetPathFromData(instance, time);
  } else if (name == kPathToDataParam) {
    WriteDataFromPath(instance, time);
  } else if (name == kVertexCountParam) {
    // The shown vertex parameters follow the path's count at this time, as on instance creation.
    instance.params.ShowVertices(static_cast<int>(instance.params.PathAt(time).vertices.size()));
  } else {
    return kOfxStatReplyDefault;
  }
  return kOfxStatOK;
}

}  // namespace smeartrace::ofx
