/*
 * Wraps a hidden window whose procedure runs the tick callback for its own timer id and passes
 * every other message to the default procedure. enable and disable start and kill that window's
 * timer.
 */
#include "playback/music_timer.hpp"

#include "platform/window/messages.hpp"
#include "platform/window/timer.hpp"

namespace zorbel::playback {
namespace {

constexpr uintptr_t kTimerId = 1;

}  // namespace

MusicTimer::MusicTimer(std::function<void()> onTick) : onTick_(std::move(onTick)) {
    window::WindowOptions options;
    options.className = kClassName;
    options.proc = [this](window::WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam) {
        if (message == window::WM_TIMER && static_cast<uintptr_t>(wParam) == kTimerId) {
            // A tick that was already queued when disable ran is dropped by this check.
            if (enabled_) onTick_();
            return intptr_t{0};
        }
        return window::defaultWindowProc(handle, message, wParam, lParam);
    };
    window_ = window::OwnedWindow(std::move(options));
}

void MusicTimer::enable() {
    // Enabling a running timer leaves its rhythm alone, as the classic timer control does.
    if (enabled_) return;
    enabled_ = true;
    window::setTimer(window_.get(), kTimerId, kIntervalMilliseconds);
}

void MusicTimer::disable() {
    if (!enabled_) return;
    enabled_ = false;
    window::killTimer(window_.get(), kTimerId);
}

}  // namespace zorbel::playback
