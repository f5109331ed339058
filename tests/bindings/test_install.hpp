#pragma once
// Test-only functions of the module for the embedded components: the component installer, the
// bytes of a "CUSTOM" resource and a class's registered server file. Only the test build of
// the module carries them.

#include "bindings/python/binding.hpp"

namespace zorbel::python {

void defineInstallerTestSupport(py::module_& m);

}  // namespace zorbel::python
