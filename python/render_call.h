// smeartrace.render and smeartrace.field_picture: a caller's array, path and keywords checked as
// the renderer checks its files and options, then one engine call with the interpreter's lock
// released, so several Python threads can render at once.
#pragma once

#include <pybind11/pybind11.h>

namespace smeartrace::python {

// render(image, path, **keywords) -> a new array of the image's shape and dtype.
pybind11::object Render(const pybind11::handle& image, const pybind11::handle& path, const pybind11::kwargs& keywords);

// field_picture(image_shape, path, **controls) -> an H x W x 4 uint8 RGBA picture of the field.
pybind11::object FieldPicture(const pybind11::handle& image_shape, const pybind11::handle& path,
                              const pybind11::kwargs& keywords);

}  // namespace smeartrace::python
