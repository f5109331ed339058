// The window functions of the module: finding windows, posting and sending them messages and
// asking about their state, from any Python thread, and host forms (zorbel.CreateForm). They
// are thin calls of the window layer. Waiting for a sent message's answer releases the
// interpreter lock, so the owner thread can run Python code (event handlers) meanwhile.

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "bindings/python/binding.hpp"
#include "bindings/python/host_form.hpp"
#include "frame/error.hpp"
#include "platform/window/find_window.hpp"
#include "platform/window/send.hpp"
#include "platform/window/window_state.hpp"

namespace zorbel::python {

namespace {

using window::WindowHandle;

// Handles are 32-bit values; the library's hwnd properties hand them out as signed 32-bit
// numbers, so both the signed and the unsigned reading of a handle are taken.
WindowHandle handleOf(int64_t hwnd) {
    if (hwnd < INT32_MIN || hwnd > UINT32_MAX) throw Error::runtime(err::kOverflow);
    return static_cast<WindowHandle>(static_cast<uint32_t>(hwnd));
}

// A text argument that may be None.
std::optional<std::string> optionalText(const py::object& value) {
    if (value.is_none()) return std::nullopt;
    return value.cast<std::string>();
}

int32_t findWindow(const py::object& className, const py::object& title) {
    return static_cast<int32_t>(window::findWindow(optionalText(className).value_or(""), optionalText(title)));
}

bool postMessage(int64_t hwnd, uint32_t message, intptr_t wParam, intptr_t lParam) {
    return window::postMessage(handleOf(hwnd), message, wParam, lParam);
}

intptr_t sendMessage(int64_t hwnd, uint32_t message, intptr_t wParam, intptr_t lParam) {
    const WindowHandle window = handleOf(hwnd);
    py::gil_scoped_release unlocked;
    return window::sendMessage(window, message, wParam, lParam);
}

bool isWindowVisible(int64_t hwnd) { return window::isWindowVisible(handleOf(hwnd)); }

py::tuple windowRect(int64_t hwnd) {
    const window::WindowRect rect = window::windowScreenRect(handleOf(hwnd));
    return py::make_tuple(rect.x, rect.y, int64_t{rect.x} + rect.width, int64_t{rect.y} + rect.height);
}

py::object createForm(int32_t width, int32_t height) {
    return wrap(ObjectRef(makeRef<HostForm>(width, height)->asDispatch()));
}

}  // namespace

void defineWindows(py::module_& m) {
    m.def("FindWindow", &findWindow, py::arg("class_name"), py::arg("title") = py::none(),
          "The handle of the newest top-level window whose class name (and title, when given)\n"
          "match without letter case; class_name None matches every class. 0 when none does.");
    m.def("PostMessage", &postMessage, py::arg("hwnd"), py::arg("msg"), py::arg("wparam") = 0, py::arg("lparam") = 0,
          "Queues a message for the window's thread; False when the window does not exist or its\n"
          "queue is full.");
    m.def("SendMessage", &sendMessage, py::arg("hwnd"), py::arg("msg"), py::arg("wparam") = 0, py::arg("lparam") = 0,
          "Delivers a message and returns the window procedure's answer (0 when the window is\n"
          "gone). From another thread it waits until the owner thread pumps its queue.");
    m.def("IsWindowVisible", &isWindowVisible, py::arg("hwnd"),
          "True when the window exists and is shown.");
    m.def("GetWindowRect", &windowRect, py::arg("hwnd"),
          "(left, top, right, bottom) of the window on the screen, in pixels.");
    m.def("CreateForm", &createForm, py::arg("width"), py::arg("height"),
          "A host form with late-bound hwnd (get) and BackColor (get/let): a visible top-level\n"
          "window of the calling thread with a client area of width x height pixels that paints\n"
          "nothing itself. The window goes with the object.");
}

}  // namespace zorbel::python
