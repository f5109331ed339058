/*
 * Adds three test-only functions to the module. The component installer is bound as it is, a
 * custom resource's bytes are returned as Python bytes, and the registered server lookup reads the
 * default value of the class's InprocServer32 key under the classes root. When that key has no
 * value, the lookup gives an empty string.
 */
#include "tests/bindings/test_install.hpp"

#include <string>

#include "platform/registry/registry.hpp"
#include "resources/custom.hpp"
#include "resources/install_component.hpp"

namespace zorbel::python {

void defineInstallerTestSupport(py::module_& m) {
    m.def("_install_component", &resources::installComponent, py::arg("resource"), py::arg("target"),
          py::arg("register"), "The library's component installer.");
    m.def(
        "_custom_resource",
        [](const std::string& name) {
            auto bytes = resources::customResourceBytes(name);
            return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        },
        py::arg("name"), "The bytes of one of the library's \"CUSTOM\" resources.");
    m.def(
        "_registered_server",
        [](const std::string& clsid) {
            auto value = registry::readValue(registry::Hive::ClassesRoot, "CLSID\\" + clsid + "\\InprocServer32", "");
            return value ? value->asText() : std::string();
        },
        py::arg("clsid"), "The library file registered for a class identifier, empty when none.");
}

}  // namespace zorbel::python
