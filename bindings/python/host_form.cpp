#include "bindings/python/host_form.hpp"

#include <thread>

#include "frame/class_builder.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/screen.hpp"
#include "platform/window/send.hpp"
#include "platform/window/surface.hpp"
#include "platform/window/window_state.hpp"

namespace zorbel::python {

namespace {

// A new form stands in the middle of the screen, as forms do by default.
window::WindowRect centredOnScreen(int32_t width, int32_t height) {
    const window::ScreenInfo screen = window::screenInfo();
    return {(screen.width - width) / 2, (screen.height - height) / 2, width, height};
}

window::WindowOptions formWindow(int32_t width, int32_t height) {
    if (width < 0 || height < 0 || width > window::kMaxSurfaceExtent || height > window::kMaxSurfaceExtent)
        throw Error::runtime(err::kInvalidCall);
    window::WindowOptions options;
    options.className = HostForm::kClassName;
    options.rect = centredOnScreen(width, height);
    return options;
}

}  // namespace

const ClassInfo& HostForm::typeInfo() {
    static const ClassInfo info = ClassBuilder<HostForm>("Form", nullptr)
                                      .property("hwnd", &HostForm::hwnd)
                                      .property("BackColor", &HostForm::BackColor, &HostForm::setBackColor)
                                      .build();
    return info;
}

HostForm::HostForm(int32_t width, int32_t height) : window_(formWindow(width, height)) {
    window::showWindow(window_.get(), true);
}

HostForm::~HostForm() {
    // Released on another thread (a script's garbage collector may do that): the owner
    // closes the window at its next pump.
    try {
        if (window::windowThread(window_.get()) != std::this_thread::get_id())
            window::postMessage(window_.release(), window::WM_CLOSE);
    } catch (const Error&) {
        window_.release();  // gone already, with its thread
    }
}

}  // namespace zorbel::python
