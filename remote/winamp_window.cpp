/*
 * Wraps one window of the outside player. find prefers a top-level window of this process and asks
 * for one published by another process only when there is none. Each of send, post and show then
 * goes to whichever of the two the lookup stored.
 */
#include "remote/winamp_window.hpp"

#include "frame/error.hpp"
#include "platform/window/find_window.hpp"
#include "platform/window/send.hpp"
#include "platform/window/window_state.hpp"

namespace zorbel::remote {

std::optional<WinampWindow> WinampWindow::find(std::string_view className) {
    WinampWindow found;
    found.local_ = window::findWindow(className);
    // remote_ stays empty when a local window is found, and the three senders test remote_ first
    // to choose the path.
    if (found.local_ == window::kNoWindow) {
        found.remote_ = window::findRemoteWindow(className);
        if (!found.remote_) return std::nullopt;
    }
    return found;
}

std::optional<intptr_t> WinampWindow::send(uint32_t message, intptr_t wParam, intptr_t lParam) const {
    if (remote_) return window::sendRemoteMessage(*remote_, message, wParam, lParam);
    // A local send waits at most kRemoteSendTimeout, so a hung player does not block the caller. A
    // missing answer comes back as nullopt.
    return window::sendMessageTimeout(local_, message, wParam, lParam, window::kRemoteSendTimeout);
}

bool WinampWindow::post(uint32_t message, intptr_t wParam, intptr_t lParam) const {
    if (remote_) return window::postRemoteMessage(*remote_, message, wParam, lParam);
    return window::postMessage(local_, message, wParam, lParam);
}

void WinampWindow::show(bool visible) const {
    if (remote_) {
        window::showRemoteWindow(*remote_, visible);
        return;
    }
    try {
        window::showWindow(local_, visible);
    } catch (const Error&) {
        // A window of another thread of this process: only its owner may show it.
    }
}

}  // namespace zorbel::remote
