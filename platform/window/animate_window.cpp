/*
 * Shows or hides a window with an effect: showing happens before the backend renders the effect
 * and hiding after it, so the effect always plays over a visible window; without a backend the
 * state changes at once.
 */
#include "platform/window/animate_window.hpp"

#include <thread>

#include "platform/window/presentation_backend.hpp"
#include "platform/window/window.hpp"
#include "platform/window/window_state.hpp"

namespace zorbel::window {

bool animateWindow(WindowHandle window, uint32_t flags, int32_t durationMs) {
    if (!isWindow(window) || windowThread(window) != std::this_thread::get_id()) return false;
    const bool appear = !(flags & AW_HIDE);
    // Already in the asked-for state: nothing to animate, false.
    if (isWindowVisible(window) == appear) return false;
    auto backend = presentationBackend();
    if (appear) {
        showWindow(window, true);
        if (backend) backend->animateWindow(window, flags, durationMs);
    } else {
        if (backend) backend->animateWindow(window, flags, durationMs);
        // The effect call lasts the whole duration, so the window is checked again before hiding.
        if (isWindow(window)) showWindow(window, false);
    }
    return true;
}

}  // namespace zorbel::window
