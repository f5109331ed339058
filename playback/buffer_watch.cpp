/*
 * Creates a hidden window with a repeating timer. Its procedure calls the tick callback for that
 * timer and passes every other message to the default procedure. The procedure captures this,
 * which stays valid because the class cannot be copied. window_ is declared last, so it is
 * destroyed before tick_.
 */
#include "playback/buffer_watch.hpp"

#include "platform/window/messages.hpp"
#include "platform/window/timer.hpp"

namespace zorbel::playback {

namespace {

constexpr uintptr_t kWatchTimer = 1;  // tmrWatchBuffers

}  // namespace

BufferWatch::BufferWatch(std::function<void()> tick) : tick_(std::move(tick)) {
    window::WindowOptions options;
    options.className = kClassName;
    options.proc = [this](window::WindowHandle hwnd, uint32_t message, intptr_t wParam, intptr_t lParam) -> intptr_t {
        // Only the watch timer's id triggers the tick; other timers fall through to the default
        // procedure.
        if (message == window::WM_TIMER && static_cast<uintptr_t>(wParam) == kWatchTimer) {
            tick_();
            return 0;
        }
        return window::defaultWindowProc(hwnd, message, wParam, lParam);
    };
    window_ = window::OwnedWindow(window::createWindow(std::move(options)));
    window::setTimer(window_.get(), kWatchTimer, kIntervalMs);
}

}  // namespace zorbel::playback
