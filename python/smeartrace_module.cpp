// The `smeartrace` Python module: the effect on numpy arrays, with the same bits as the
// `smeartrace render` command for the same pixels, path and controls.
#include <string>

#include <pybind11/pybind11.h>
#include <pybind11/numpy.h>

#include "control_table.h"
#include "keyword_controls.h"
#include "path_argument.h"
#include "path_data.h"
#include "render_call.h"
#include "resource_limits.h"

namespace py = pybind11;

namespace {

// The keywords render() takes, with their ranges and defaults, from the control table.
std::string ControlKeywordsDoc() {
  // Each control becomes one docstring line, indented four spaces, of the form "keyword: name"
  // with " (unit)" added when there is a unit. For example, a control with a unit reads "
  // keyword: name (unit)".
  std::string doc;
  for (const smeartrace::ControlInfo& control : smeartrace::ControlTable()) {
    // Path controls are left out because the path reaches render() as its second positional
    // argument, not as a keyword.
    if (control.type == smeartrace::ControlType::kPath) continue;
    doc += "    " + smeartrace::python::KeywordName(control.name) + ": " + control.name;
    // unit is a C string, so `*control.unit` is false exactly when it is empty, and then no
    // parentheses are written.
    if (*control.unit) doc += std::string(" (") + control.unit + ")";
    doc += "\n";
  }
  return doc;
}

}  // namespace

PYBIND11_MODULE(smeartrace, m) {
  using namespace smeartrace::python;
  m.doc() =
      "Smeartrace: smears every pixel of an image along the direction of a path.\n"
      "render() takes and returns numpy arrays with the same bits as `smeartrace render`.";

  // The default limits shown come from a default-constructed ResourceLimits, so the text follows
  // any change to those defaults. Being static, the string is built once and lives until the
  // program ends, so the pointer from c_str() stays valid.
  static const std::string render_doc =
      "render(image, path, *, <controls>, premultiplied=False, keep_hidden_colour=False, threads=None,\n"
      "       timings=None, max_pixels=" + std::to_string(smeartrace::ResourceLimits{}.max_pixels) +
      ", max_path_vertices=" + std::to_string(smeartrace::ResourceLimits{}.max_path_vertices) + ")\n\n"
      "image: an H x W x 4 (RGBA) or H x W x 3 (RGB, opaque) numpy array of uint8, uint16 or\n"
      "float32, rows from the top, any strides; the dtype picks the depth the engine renders at.\n"
      "path: SVG path data (str), an N x 6 array of vertices (x, y, in_x, in_y, out_x, out_y; the\n"
      "handles absolute), or an N x 2 array of corner points, in pixels.\n"
      "premultiplied: the colour is premultiplied by alpha (it is divided out for the render and\n"
      "multiplied back). keep_hidden_colour: keep colour under alpha 0 instead of zeroing it.\n"
      "threads: engine threads (None: one per core). The interpreter's lock is released while the\n"
      "engine works. timings: a dict that gets each engine phase's seconds (tessellation, field,\n"
      "smoothing, blur), as `smeartrace render --timings` prints them.\n"
      "Returns a new array of the image's shape and dtype.\n\n"
      "Controls (see controls() for ranges and defaults):\n" + ControlKeywordsDoc();
  // Only image and path are named. Render takes everything else as **kwargs, so the controls and
  // options listed in the docstring arrive in that dict.
  m.def("render", &Render, py::arg("image"), py::arg("path"), render_doc.c_str());

  m.def("controls", &ControlsAsData,
        "The effect's controls as a list of dicts: name, keyword, type ('float', 'int' or 'bool'),\n"
        "range ((min, max), None for a switch), default and unit.");

  // As with render, the controls reach FieldPicture through its kwargs parameter; only image_shape
  // and path are named arguments.
  m.def("field_picture", &FieldPicture, py::arg("image_shape"), py::arg("path"),
        "field_picture(image_shape, path, **controls) -> H x W x 4 uint8 RGBA\n\n"
        "The picture of the direction field a render of this size uses, as `smeartrace render\n"
        "--field-preview` writes it: hue for the smear's direction, brightness for its reach, the\n"
        "path in white. image_shape is (H, W) or an image's (H, W, C).");

  m.def(
      "parse_path",
      [](const std::string& data) {
        // Parsing and conversion happen inside the try, so a parse failure from either one is
        // caught.
        try {
          return VertexArray(ParsePathData(data));
        } catch (const std::invalid_argument& e) {
          // The parser's std::invalid_argument becomes a Python ValueError carrying the same
          // message. Any other exception is left to pybind11's own translation.
          throw py::value_error(e.what());
        }
      },
      py::arg("data"),
      "SVG path data to an N x 6 float64 array of vertices (x, y, in_x, in_y, out_x, out_y), the\n"
      "handles absolute, as render() and the renderer's --path read it.");

  // VerticesOfArray takes the same N x 6 or N x 2 shapes that render() accepts, so a parse_path
  // result can be passed straight back.
  m.def(
      "format_path",
      [](const py::handle& vertices) { return FormatPathData(VerticesOfArray(vertices)); }, py::arg("vertices"),
      "An N x 6 (or N x 2 corner) vertex array as SVG path data, one cubic per segment, in the\n"
      "shortest decimals that float() reads back to the same doubles.");
}
