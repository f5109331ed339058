// The test build of the Python module `zorbel`: the shipped module's code with the test class
// added. It shares one copy of the library with the test class, so the test objects' windows,
// timers and message boxes run on the same queues that zorbel.pump and the window functions use.

#include "tests/bindings/test_install.hpp"
#include "tests/bindings/test_source.hpp"

PYBIND11_MODULE(zorbel, m) {
    zorbel::python::defineModule(m);
    zorbel::python::defineTestSupport(m);
    zorbel::python::defineInstallerTestSupport(m);
}
