/*
 * Creates the three windows that remote-control clients find by class name, all with the same
 * title and size, and routes only the main window's messages into RemotePlayer. publish shows them
 * and makes them findable. mainProc then maps queries to query, menu commands to command, a
 * hand-over block to open or add, and the close message to stopping playback and calling the
 * closed callback.
 */
#include "player_windows.hpp"

#include "hand_over.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/remote_window.hpp"
#include "platform/window/window_state.hpp"

namespace zorbel::remote_player {

namespace {

using window::WindowHandle;

constexpr const char* kTitle = "Winamp";

// The windows have no parent; without a procedure (equaliser, playlist) the window gets the
// default one.
window::OwnedWindow makeWindow(const char* className, window::WindowProc proc = {}) {
    return window::OwnedWindow(window::WindowOptions{className, kTitle, {0, 0, 275, 116}, window::kNoWindow, std::move(proc)});
}

}  // namespace

PlayerWindows::PlayerWindows(RemotePlayer& player, std::function<void()> closed)
    : player_(player),
      closed_(std::move(closed)),
      main_(makeWindow(kMainClass, [this](WindowHandle h, uint32_t m, intptr_t w, intptr_t l) { return mainProc(h, m, w, l); })),
      equaliser_(makeWindow(kEqualiserClass)),
      playlist_(makeWindow(kPlaylistClass)) {}

PlayerWindows::~PlayerWindows() = default;

void PlayerWindows::publish() {
    for (WindowHandle handle : {main_.get(), equaliser_.get(), playlist_.get()}) {
        window::showWindow(handle, true);
        window::publishWindow(handle);
    }
}

intptr_t PlayerWindows::mainProc(WindowHandle self, uint32_t message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        // The request number travels in lParam and its argument in wParam, hence the swapped
        // order.
        case window::WM_USER: return player_.query(lParam, wParam);
        case window::WM_COMMAND: player_.command(wParam); return 0;
        case window::WM_COPYDATA: {
            const auto* block = reinterpret_cast<const window::CopyData*>(lParam);
            // The block's size bounds the view, so names need no terminator beyond the NULs
            // encodeFiles puts between them.
            auto files = decodeFiles(std::string_view(static_cast<const char*>(block->data), block->size));
            if (block->tag == kOpenFiles) player_.open(files);
            else if (block->tag == kAddFiles) player_.add(files);
            else return 0;
            // Returning 1 tells handToRunningInstance the files were taken; an unknown tag returns
            // 0, so the sender runs as its own instance.
            return 1;
        }
        case window::WM_CLOSE:
            player_.stopAndClose();
            if (closed_) closed_();
            return 0;
        default: return window::defaultWindowProc(self, message, wParam, lParam);
    }
}

}  // namespace zorbel::remote_player
