// The entry point of the Python module `zorbel`.

#include "bindings/python/binding.hpp"

PYBIND11_MODULE(zorbel, m) { zorbel::python::defineModule(m); }
