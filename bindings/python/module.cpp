// Everything the Python module `zorbel` offers: the library's classes, records, enumerations,
// events and errors for scripts, all through the generic dispatch entry and type information,
// and the window functions.

#include "bindings/python/binding.hpp"
#include "platform/display/presentation.hpp"

namespace zorbel::python {

void defineModule(py::module_& m) {
    m.doc() =
        "Scripting the Zorbel toolkit: CreateObject, objects with their members as attributes, "
        "records, enumerations, events (connect/disconnect), zorbel.Error, pump/wait, message boxes "
        "and windows.";
    defineErrors(m);
    defineConversions(m);
    defineObjects(m);
    defineCalls(m);
    defineRecords(m);
    defineLibrary(m);
    defineEvents(m);
    defineQueue(m);
    defineWindows(m);
    // Windows appear on the display when there is one; the importing thread drives it.
    display::startPresentation();
}

}  // namespace zorbel::python
