// The same steps as the renderer's for one image file: limits, then straight colour (divided out
// of premultiplied input), hidden colour zeroed unless kept, the module's settings mapping at full
// resolution, one engine call, and pixels the render did not change handed back as given.
#include "render_call.h"

#include <climits>
#include <cstring>
#include <string>

#include <pybind11/numpy.h>

#include "array_pixels.h"
#include "control_settings.h"
#include "field_preview.h"
#include "hidden_colour.h"
#include "keyword_controls.h"
#include "path_argument.h"
#include "resource_limits.h"

namespace py = pybind11;

namespace smeartrace::python {
namespace {

// What a render call takes besides its controls, with the renderer's defaults.
struct CallOptions {
  bool premultiplied = false;
  bool keep_hidden_colour = false;
  // Both an absent threads= and threads=None leave 0. A given number must lie in 1 to kMaxThreads.
  int32_t threads = 0;  // 0: one per core
  // The defaults come from ResourceLimits, so the module and the renderer start from the same
  // figures.
  uint64_t max_pixels = ResourceLimits{}.max_pixels;
  uint64_t max_path_vertices = ResourceLimits{}.max_path_vertices;
};

// The keyword is deleted from the dict before it is checked. Whatever stays in the dict after all
// the Take functions have run is unknown, and RefuseLeftovers reports it. numpy's bool_ is
// accepted by its type name, as in IsBool.
bool TakeBool(py::dict& keywords, const char* name, bool value) {
  if (!keywords.contains(name)) return value;
  const py::object given = keywords[name];
  PyDict_DelItemString(keywords.ptr(), name);
  if (!PyBool_Check(given.ptr()) && py::str(py::type::of(given).attr("__name__")).cast<std::string>() != "bool_") {
    throw py::type_error(std::string(name) + " takes True or False, not " + py::repr(given).cast<std::string>());
  }
  return given.cast<bool>();
}

// A whole number in [low, high]; None gives `none`.
uint64_t TakeWhole(py::dict& keywords, const char* name, uint64_t value, uint64_t low, uint64_t high, uint64_t none) {
  if (!keywords.contains(name)) return value;
  const py::object given = keywords[name];
  PyDict_DelItemString(keywords.ptr(), name);
  if (given.is_none()) return none;
  // Python's bool passes PyIndex_Check because it is an int, so it is refused on its own. numpy
  // integers get through by way of __index__.
  if (PyBool_Check(given.ptr()) || !PyIndex_Check(given.ptr())) {
    throw py::type_error(std::string(name) + " takes a whole number, not " + py::repr(given).cast<std::string>());
  }
  const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(given.ptr()));
  if (!number) throw py::error_already_set();
  int overflow = 0;
  // overflow flags values beyond long long. Negatives are refused before the unsigned casts, where
  // -1 would otherwise wrap to the largest uint64_t and pass the high bound.
  const long long n = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  // For example, threads=300 against the high bound of 256 raises "threads=300 is out of range: it
  // takes 1 to 256".
  if (overflow != 0 || n < 0 || static_cast<uint64_t>(n) < low || static_cast<uint64_t>(n) > high) {
    throw py::value_error(std::string(name) + "=" + py::repr(given).cast<std::string>() + " is out of range: it takes " +
                          std::to_string(low) + " to " + std::to_string(high));
  }
  return static_cast<uint64_t>(n);
}

// timings=: a dict that receives each engine phase's seconds, as the renderer's --timings prints them.
// Null when not asked for.
py::object TakeTimings(py::dict& keywords) {
  // A default-constructed py::object is null. Render tests exactly that to decide whether to time
  // the engine.
  if (!keywords.contains("timings")) return {};
  const py::object given = keywords["timings"];
  PyDict_DelItemString(keywords.ptr(), "timings");
  if (given.is_none()) return {};
  if (!PyDict_Check(given.ptr())) {
    throw py::type_error("timings takes a dict to fill with each engine phase's seconds, not " +
                         py::repr(given).cast<std::string>());
  }
  // The caller's own dict is returned rather than a copy, so the entries Render writes later are
  // seen by the caller.
  return given;
}

void RefuseLeftovers(const char* function, const py::dict& keywords) {
  // Any entry left here names no control or option. The first one raises, worded as Python words
  // an unexpected keyword argument.
  for (const auto& item : keywords) {
    throw py::type_error(std::string(function) + "() got an unexpected keyword argument '" +
                         py::str(item.first).cast<std::string>() + "'");
  }
}

// --threads takes 1 to 256 in the renderer.
constexpr uint64_t kMaxThreads = 256;

// With pixels false, as field_picture calls it, premultiplied, keep_hidden_colour and threads are
// not taken. They stay in the dict and are then refused as leftovers.
CallOptions TakeCallOptions(py::dict& keywords, bool pixels) {
  CallOptions options;
  if (pixels) {
    options.premultiplied = TakeBool(keywords, "premultiplied", options.premultiplied);
    options.keep_hidden_colour = TakeBool(keywords, "keep_hidden_colour", options.keep_hidden_colour);
    options.threads = static_cast<int32_t>(TakeWhole(keywords, "threads", 0, 1, kMaxThreads, 0));
  }
  // UINT64_MAX >> 1 is the largest long long, the most PyLong_AsLongLongAndOverflow returns
  // without overflow. So every non-overflowing value from 1 up is accepted, and None lifts the
  // limit to that top.
  options.max_pixels = TakeWhole(keywords, "max_pixels", options.max_pixels, 1, UINT64_MAX >> 1, UINT64_MAX >> 1);
  options.max_path_vertices =
      TakeWhole(keywords, "max_path_vertices", options.max_path_vertices, 1, UINT64_MAX >> 1, UINT64_MAX >> 1);
  return options;
}

// The checks run in this order: empty, then the caller's pixel limit, then the engine's row
// addressing.
void CheckSize(py::ssize_t height, py::ssize_t width, const CallOptions& options) {
  if (height <= 0 || width <= 0) throw py::value_error("the image holds no pixels");
  const uint64_t pixels = static_cast<uint64_t>(height) * static_cast<uint64_t>(width);
  if (pixels > options.max_pixels) {
    throw py::value_error("the image is " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels, more than the limit of " + std::to_string(options.max_pixels) +
                          " (raise it with max_pixels=)");
  }
  // The engine addresses rows with 32-bit byte strides (16 bytes a float pixel).
  if (height > INT32_MAX || width > INT32_MAX / BytesPerPixel(PixelDepth::kArgbFloat)) {
    throw py::value_error("the image is " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels, too wide or too tall for the engine's rows");
  }
}

std::string ShapeText(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t i = 0; i < array.ndim(); ++i) text += (i ? ", " : "") + std::to_string(array.shape(i));
  // A one-dimensional shape gets a trailing comma, for example (5,), as numpy prints shapes.
  return text + (array.ndim() == 1 ? ",)" : ")");
}

// The caller's pixels after every check, or a Python exception saying what is wrong.
StridedPixels Describe(const py::handle& image, const CallOptions& options) {
  constexpr const char* kForm = "H x W x 4 (RGBA) or H x W x 3 (RGB) of uint8, uint16 or float32";
  if (!py::isinstance<py::array>(image)) {
    throw py::type_error("image takes a numpy array, " + std::string(kForm) + ", not " +
                         py::str(py::type::of(image).attr("__name__")).cast<std::string>());
  }
  const auto array = py::reinterpret_borrow<py::array>(image);
  const py::dtype dtype = array.dtype();
  // One-byte values have no byte order, so uint8 is taken whatever isnative says. uint16 and
  // float32 must be native, because Load copies bytes as the machine reads them.
  const bool native = dtype.attr("isnative").cast<bool>();
  StridedPixels pixels;
  if (dtype.kind() == 'u' && dtype.itemsize() == 1) {
    pixels.depth = PixelDepth::kArgb8;
  } else if (dtype.kind() == 'u' && dtype.itemsize() == 2 && native) {
    pixels.depth = PixelDepth::kArgb16;
  } else if (dtype.kind() == 'f' && dtype.itemsize() == 4 && native) {
    pixels.depth = PixelDepth::kArgbFloat;
  } else {
    // A byte order not the machine's is named by its code ('>u2'), or it would read as the right type.
    const char* name = native ? "name" : "str";
    throw py::type_error("image has dtype " + py::str(dtype.attr(name)).cast<std::string>() + ": it takes " + kForm +
                         " in the machine's byte order (convert with astype)");
  }
  if (array.ndim() != 3 || (array.shape(2) != 3 && array.shape(2) != 4)) {
    throw py::value_error("image has shape " + ShapeText(array) + ": it takes " + kForm);
  }
  // The size is checked before the int32_t casts below, so those casts cannot truncate.
  CheckSize(array.shape(0), array.shape(1), options);
  // The caller's buffer is borrowed, not copied. ReadArgb later reads it through these strides
  // with the GIL released.
  pixels.data = static_cast<const std::byte*>(array.data());
  pixels.height = static_cast<int32_t>(array.shape(0));
  pixels.width = static_cast<int32_t>(array.shape(1));
  pixels.channels = static_cast<int32_t>(array.shape(2));
  for (int i = 0; i < 3; ++i) pixels.strides[i] = array.strides(i);
  return pixels;
}

}  // namespace

py::object Render(const py::handle& image, const py::handle& path, const py::kwargs& given) {
  // The helpers delete each keyword they take, so they work on a copy of the caller's kwargs.
  // given is empty when no keywords were passed.
  py::dict keywords = given ? py::dict(given) : py::dict();
  // Every keyword is taken, and leftovers refused, before the image or the path is looked at. A
  // misspelt keyword is therefore reported ahead of any fault in the arguments.
  const ControlValues values = TakeControlValues(keywords);
  const CallOptions options = TakeCallOptions(keywords, true);
  const py::object timings_out = TakeTimings(keywords);
  RefuseLeftovers("render", keywords);
  const StridedPixels source = Describe(image, options);
  const std::vector<PF_PathVertex> vertices = PathVertices(path, options.max_path_vertices);
  // The renderer's full-resolution render: a downsample of 1/1.
  const BlurSettings settings = MakeBlurSettings(1.0f, values);

  const auto array = py::reinterpret_borrow<py::array>(image);
  // The result has the input's dtype and shape but a fresh packed layout, the packed target
  // WriteRendered expects. It is allocated while the GIL is still held.
  py::array result(array.dtype(), {array.shape(0), array.shape(1), array.shape(2)});
  auto* target = static_cast<std::byte*>(result.mutable_data());
  PhaseTimings timings;
  {
    // The caller's array stays alive through `array`; nothing below touches a Python object.
    py::gil_scoped_release unlocked;
    preview::ArgbImage handed = ReadArgb(source, options.premultiplied);
    if (!options.keep_hidden_colour) preview::ZeroHiddenColour(handed);
    // handed stays unchanged after this point. WriteRendered compares against it to find the
    // pixels the render did not touch.
    preview::ArgbImage rendered = handed;  // the module's front end starts from a copy of the input
    ExecutionOptions execution;
    execution.threads = options.threads;
    // The engine gets a timings pointer only when a dict was given, so an ordinary call records no
    // phases.
    if (timings_out) execution.timings = &timings;
    RunBlurEngine(source.depth, {}, vertices, handed.view(), rendered.view(), settings, execution);
    // handed is compared after hidden colour was zeroed. An untouched pixel that had colour under
    // alpha 0 still matches, so it is written back with the caller's original colour.
    WriteRendered(source, handed, rendered, options.premultiplied, target);
  }
  if (timings_out) {
    // This runs after the GIL is taken back at the end of the block above, because it writes into
    // a Python dict, one entry per phase under kPhaseNames.
    for (int32_t phase = 0; phase < kPhaseCount; ++phase) timings_out[kPhaseNames[phase]] = timings.seconds[phase];
  }
  return result;
}

py::object FieldPicture(const py::handle& image_shape, const py::handle& path, const py::kwargs& given) {
  py::dict keywords = given ? py::dict(given) : py::dict();
  const ControlValues values = TakeControlValues(keywords);
  const CallOptions options = TakeCallOptions(keywords, false);
  RefuseLeftovers("field_picture", keywords);

  constexpr const char* kShape = "image_shape takes (H, W) or (H, W, C), as an image's shape";
  // A str passes PySequence_Check, so it is refused on its own.
  if (!PySequence_Check(image_shape.ptr()) || PyUnicode_Check(image_shape.ptr())) throw py::type_error(kShape);
  const auto shape = py::reinterpret_borrow<py::sequence>(image_shape);
  // A third entry, the channel count, is allowed but never read; only H and W size the picture.
  if (shape.size() != 2 && shape.size() != 3) throw py::value_error(kShape);
  py::ssize_t size[2] = {};
  for (size_t i = 0; i < 2; ++i) {
    const py::object item = shape[i];
    if (PyBool_Check(item.ptr()) || !PyIndex_Check(item.ptr())) throw py::type_error(kShape);
    int overflow = 0;
    const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(item.ptr()));
    if (!number) throw py::error_already_set();
    const long long n = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    // A positive overflow becomes PY_SSIZE_T_MAX and a negative one -1. CheckSize then judges
    // both, and -1 gives "the image holds no pixels".
    size[i] = overflow > 0 ? PY_SSIZE_T_MAX : overflow < 0 ? -1 : static_cast<py::ssize_t>(n);
  }
  CheckSize(size[0], size[1], options);
  const std::vector<PF_PathVertex> vertices = PathVertices(path, options.max_path_vertices);
  const BlurSettings settings = MakeBlurSettings(1.0f, values);

  // The array is H x W x 4 uint8 in RGBA order. It is freshly allocated and C-contiguous, so out
  // can step straight through it four bytes at a time.
  py::array_t<uint8_t> result({size[0], size[1], py::ssize_t{4}});
  uint8_t* out = result.mutable_data();
  {
    py::gil_scoped_release unlocked;
    // RenderFieldPreview takes width before height, so size[1] comes first.
    const preview::ArgbImage picture =
        preview::RenderFieldPreview(vertices, static_cast<int32_t>(size[1]), static_cast<int32_t>(size[0]), settings);
    for (int32_t y = 0; y < picture.height; ++y) {
      const uint8_t* p = picture.row(y);
      for (int32_t x = 0; x < picture.width; ++x, p += 4, out += 4) {
        // The preview's ARGB is reordered to RGBA, so its alpha of 255 lands last.
        out[0] = p[1], out[1] = p[2], out[2] = p[3], out[3] = p[0];
      }
    }
  }
  return result;
}

}  // namespace smeartrace::python
