// Values between Python and the library's variant.
//
// In:  None -> Empty, bool -> Boolean (-1/0), int -> Long (LongLong outside 32 bits, Double
//      outside 64 bits), float ->
//      Double, str -> String, library object -> Object, record -> Record, bytes -> array of
//      Byte, list/tuple -> array, zorbel.missing -> the left-out-argument marker.
// Out: Empty/Null -> None, Byte/Integer/Long/LongLong -> int, Single/Double -> float, Boolean -> bool,
//      String -> str, Object -> library object (Nothing -> None), Record -> record, array of
//      Byte -> bytes, other arrays -> lists (nested lists, first index outermost).

#include <pybind11/eval.h>

#include <climits>

#include "bindings/python/binding.hpp"
#include "frame/error.hpp"

namespace zorbel::python {

namespace {

// Holds the module's `zorbel.missing` object, with an extra reference taken in defineConversions.
// toVariant recognises the marker by pointer identity. While the pointer is still null, no real
// argument can match it.
PyObject* gMissing = nullptr;

// Run inside the module's namespace. Deleting the class after making its single instance leaves
// `missing` as the only one, so an identity test is enough. `__bool__` makes the marker falsy.
constexpr const char* kMissingSource = R"py(
class _Missing:
    """Stands for a left-out optional argument in a positional argument list."""
    __slots__ = ()

    def __repr__(self):
        return "zorbel.missing"

    def __bool__(self):
        return False

missing = _Missing()
del _Missing
)py";

// Text crosses as UTF-8; bytes that are not UTF-8 survive the trip as lone surrogates.
std::string textOf(py::handle value) {
    // The encoder returns a new reference, which is stolen. With surrogateescape, a lone surrogate
    // such as U+DCFF turns back into the raw byte 0xFF instead of failing.
    py::object bytes =
        py::reinterpret_steal<py::object>(PyUnicode_AsEncodedString(value.ptr(), "utf-8", "surrogateescape"));
    // A null result means a Python error is pending; error_already_set carries it up as a Python
    // exception.
    if (!bytes) throw py::error_already_set();
    return std::string(PyBytes_AS_STRING(bytes.ptr()), static_cast<size_t>(PyBytes_GET_SIZE(bytes.ptr())));
}

py::object textFrom(const std::string& text) {
    // The same handler in reverse: bytes that are not valid UTF-8 become lone surrogates, so a
    // string from textOf comes back unchanged.
    PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
    if (!decoded) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(decoded);
}

Variant integerOf(py::handle value) {
    int overflow = 0;
    // overflow is set to ±1, without a Python error, when the value does not fit in 64 bits.
    long long number = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (number == -1 && PyErr_Occurred()) throw py::error_already_set();
    // For example, 5 becomes Long, 2**31 becomes LongLong, and 2**63 overflows and becomes the
    // Double 9.223372036854776e18.
    if (!overflow && number >= INT32_MIN && number <= INT32_MAX)
        return Variant::longValue(static_cast<int32_t>(number));
    if (!overflow) return Variant::longLong(number);
    double wide = PyLong_AsDouble(value.ptr());
    // Integers beyond the double range raise OverflowError in PyLong_AsDouble. That error is
    // cleared and replaced by the library's overflow error.
    if (wide == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        throw Error::runtime(err::kOverflow);
    }
    return Variant(wide);
}

Variant sequenceOf(py::handle value) {
    std::vector<Variant> items;
    // Each item goes through toVariant again, so a nested list becomes an item that is itself an
    // array.
    for (py::handle item : value) items.push_back(toVariant(item));
    return Variant::array(std::move(items));
}

Variant bytesOf(py::handle value) {
    std::string raw = PyBytes_Check(value.ptr()) ? std::string(py::bytes(py::reinterpret_borrow<py::object>(value)))
                                                 : std::string(PyByteArray_AS_STRING(value.ptr()),
                                                               static_cast<size_t>(PyByteArray_GET_SIZE(value.ptr())));
    std::vector<Variant> items;
    items.reserve(raw.size());
    for (char c : raw) items.push_back(Variant::byte(static_cast<uint8_t>(c)));
    // Marking the element type as Byte lets arrayFrom hand a one-dimensional result back as bytes.
    // For example, b"\x01\x02" becomes two Byte items.
    return Variant::array(std::move(items), 0, VarType::Byte);
}

// One dimension of an array as a list; deeper dimensions become nested lists.
py::object dimensionOf(const VariantArray& array, size_t dimension, size_t base, const std::vector<size_t>& strides) {
    // The item for index i of this dimension lies at base + i * stride. For a 2 x 3 array the
    // strides are [1, 2], so item (1, 2) sits at 1 + 2*2 = 5.
    size_t count = static_cast<size_t>(array.bounds[dimension].count);
    py::list out(count);
    for (size_t i = 0; i < count; ++i) {
        size_t at = base + i * strides[dimension];
        // Only the last dimension converts items; items.at throws std::out_of_range when items are
        // fewer than the bounds imply.
        out[i] = dimension + 1 == array.bounds.size() ? fromVariant(array.items.at(at))
                                                      : dimensionOf(array, dimension + 1, at, strides);
    }
    return out;
}

py::object arrayFrom(const VariantArray& array) {
    // Only one-dimensional Byte arrays become bytes; Byte arrays with more dimensions become
    // nested lists of ints.
    if (array.elementType == VarType::Byte && array.bounds.size() == 1) {
        std::string raw;
        raw.reserve(array.items.size());
        for (const Variant& item : array.items) raw.push_back(static_cast<char>(item.toByte()));
        return py::bytes(raw);
    }
    if (array.bounds.empty()) return py::list();
    // Items are stored with the first index varying fastest.
    std::vector<size_t> strides(array.bounds.size(), 1);
    // Each stride is the product of the counts of all earlier dimensions, because the first index
    // varies fastest.
    for (size_t d = 1; d < array.bounds.size(); ++d)
        strides[d] = strides[d - 1] * static_cast<size_t>(array.bounds[d - 1].count);
    return dimensionOf(array, 0, 0, strides);
}

}  // namespace

py::handle missingMarker() { return gMissing; }

Variant toVariant(py::handle value) {
    PyObject* raw = value.ptr();
    if (value.is_none()) return Variant();
    if (raw == gMissing) return Variant::missing();
    // bool is checked before int because Python's bool is a subclass of int; otherwise True would
    // arrive as Long 1.
    if (PyBool_Check(raw)) return Variant(raw == Py_True);
    if (PyLong_Check(raw)) return integerOf(value);
    if (PyFloat_Check(raw)) return Variant(PyFloat_AS_DOUBLE(raw));
    if (PyUnicode_Check(raw)) return Variant(textOf(value));
    if (com::IDispatch* object = unwrap(value)) return Variant(ObjectRef(object));
    if (const RecordValue* record = recordOf(value)) return Variant::record(*record);
    if (PyBytes_Check(raw) || PyByteArray_Check(raw)) return bytesOf(value);
    if (PyList_Check(raw) || PyTuple_Check(raw)) return sequenceOf(value);
    // Other numbers: whatever offers an integer or float form (numpy scalars, Decimal, ...).
    if (PyIndex_Check(raw)) return integerOf(py::reinterpret_steal<py::object>(PyNumber_Index(raw)));
    if (PyObject_HasAttrString(raw, "__float__")) {
        double number = PyFloat_AsDouble(raw);
        // PyFloat_AsDouble signals failure as -1.0 with an error set; a genuine -1.0 has no error
        // pending.
        if (number == -1.0 && PyErr_Occurred()) throw py::error_already_set();
        return Variant(number);
    }
    throw py::type_error(std::string("a value of type '") + Py_TYPE(raw)->tp_name +
                         "' cannot be passed to the library");
}

py::object fromVariant(const Variant& value) {
    switch (value.type()) {
        case VarType::Empty:
        case VarType::Null:
        // Error and Variant values have no Python form and come back as None, like Empty and Null.
        case VarType::Error:
        case VarType::Variant:
            return py::none();
        case VarType::Integer:
        case VarType::Long:
        case VarType::Byte:
            return py::int_(value.toLong());
        case VarType::LongLong:
            return py::int_(value.toLongLong());
        case VarType::Single:
        case VarType::Double:
            return py::float_(value.toDouble());
        case VarType::Boolean:
            return py::bool_(value.toBool());
        case VarType::String:
            return textFrom(value.toString());
        case VarType::Object:
            return wrap(value.toObject());
        case VarType::Record:
            return fromRecord(value.record());
        case VarType::Array:
            return arrayFrom(value.array());
    }
    // Reached only for type values outside the switch; they also give None.
    return py::none();
}

void defineConversions(py::module_& m) {
    py::dict scope = m.attr("__dict__");
    py::exec(kMissingSource, scope);
    gMissing = m.attr("missing").ptr();
    // The extra reference keeps the marker alive even if a script deletes or rebinds
    // `zorbel.missing`.
    Py_INCREF(gMissing);
}

}  // namespace zorbel::python
