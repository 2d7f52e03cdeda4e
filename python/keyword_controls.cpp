// Values are checked against the control table's valid ranges here, before any pixel is touched,
// with the renderer's wording ("... is out of range: Blur Amount takes 0 to 500") and the Python
// keyword in place of the option.
#include "keyword_controls.h"

#include <cmath>
#include <cstdio>

#include "control_table.h"

namespace py = pybind11;

namespace smeartrace::python {
namespace {

// The renderer describes ranges with %g; so does this.
std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string DescribeRange(const ControlInfo& control) {
  if (control.type == ControlType::kIntegerSlider) {
    return std::to_string(static_cast<long long>(control.valid_min)) + " to " +
           std::to_string(static_cast<long long>(control.valid_max));
  }
  return Number(control.valid_min) + " to " + Number(control.valid_max);
}

std::string Given(const std::string& keyword, const py::handle& value) {
  return keyword + "=" + py::repr(value).cast<std::string>();
}

// numpy's scalar types are not Python's, so bool, whole number and number are asked of the
// object's protocols rather than of its type.
bool IsBool(const py::handle& value) {
  if (PyBool_Check(value.ptr())) return true;
  const py::object type = py::type::of(value);
  return py::str(type.attr("__name__")).cast<std::string>() == "bool_";
}

double TakeSlider(const ControlInfo& control, const std::string& keyword, const py::handle& value) {
  const bool whole = control.type == ControlType::kIntegerSlider;
  const bool kind_ok = !IsBool(value) && !PyUnicode_Check(value.ptr()) && !PyBytes_Check(value.ptr()) &&
                       (whole ? PyIndex_Check(value.ptr()) : PyNumber_Check(value.ptr()) != 0);
  if (!kind_ok) {
    throw py::type_error(Given(keyword, value) + ": " + control.name + " takes " +
                         (whole ? "a whole number" : "a number"));
  }
  double number = 0.0;
  if (whole) {
    // A whole number too large for a double is out of range all the same.
    const py::int_ integer = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    if (!integer) throw py::error_already_set();
    number = PyLong_AsDouble(integer.ptr());
    if (number == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();
      number = HUGE_VAL;
    }
  } else {
    number = PyFloat_AsDouble(value.ptr());
    if (number == -1.0 && PyErr_Occurred()) throw py::error_already_set();
  }
  // NaN fails both comparisons, so it is out of range as the renderer has it.
  if (!(number >= control.valid_min && number <= control.valid_max)) {
    throw py::value_error(Given(keyword, value) + " is out of range: " + control.name + " takes " +
                          DescribeRange(control));
  }
  return number;
}

double TakeSwitch(const ControlInfo& control, const std::string& keyword, const py::handle& value) {
  if (IsBool(value)) return py::cast<bool>(value) ? 1.0 : 0.0;
  if (PyLong_Check(value.ptr())) {
    const long long number = PyLong_AsLongLong(value.ptr());
    if (PyErr_Occurred()) PyErr_Clear();
    else if (number == 0 || number == 1) return static_cast<double>(number);
  }
  throw py::type_error(Given(keyword, value) + ": " + control.name + " takes True or False");
}

const char* TypeName(ControlType type) {
  switch (type) {
    case ControlType::kFloatSlider: return "float";
    case ControlType::kIntegerSlider: return "int";
    default: return "bool";
  }
}

py::object DefaultOf(const ControlInfo& control) {
  switch (control.type) {
    case ControlType::kFloatSlider: return py::float_(control.dflt);
    case ControlType::kIntegerSlider: return py::int_(static_cast<long long>(control.dflt));
    default: return py::bool_(control.dflt != 0.0f);
  }
}

}  // namespace

std::string KeywordName(const char* control_name) {
  std::string name = OptionName(control_name);
  for (char& c : name) c = c == '-' ? '_' : c;
  return name;
}

ControlValues TakeControlValues(py::dict& keywords) {
  ControlValues values{};
  for (const ControlInfo& control : ControlTable()) {
    if (control.type == ControlType::kPath) continue;
    double& value = values[static_cast<size_t>(control.index)];
    value = control.dflt;
    const std::string keyword = KeywordName(control.name);
    if (!keywords.contains(keyword)) continue;
    const py::object given = keywords[keyword.c_str()];
    value = control.type == ControlType::kCheckbox ? TakeSwitch(control, keyword, given) : TakeSlider(control, keyword, given);
    PyDict_DelItemString(keywords.ptr(), keyword.c_str());
  }
  return values;
}

py::list ControlsAsData() {
  py::list table;
  for (const ControlInfo& control : ControlTable()) {
    if (control.type == ControlType::kPath) continue;
    py::dict entry;
    entry["name"] = control.name;
    entry["keyword"] = KeywordName(control.name);
    entry["type"] = TypeName(control.type);
    if (control.type == ControlType::kFloatSlider) {
      entry["range"] = py::make_tuple(double{control.valid_min}, double{control.valid_max});
    } else if (control.type == ControlType::kIntegerSlider) {
      entry["range"] = py::make_tuple(static_cast<long long>(control.valid_min), static_cast<long long>(control.valid_max));
    } else {
      entry["range"] = py::none();
    }
    entry["default"] = DefaultOf(control);
    entry["unit"] = control.unit;
    table.append(entry);
  }
  return table;
}

}  // namespace smeartrace::python
