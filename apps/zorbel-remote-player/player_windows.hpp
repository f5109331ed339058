#pragma once
// The stand-in's three published windows: the main window (class "Winamp v1.x"), which
// receives the queries, the menu commands, the hand-over of a second start and the close
// message, and the equaliser ("Winamp EQ") and playlist ("Winamp PE") windows, which only
// show and hide.

#include <functional>

#include "platform/window/owned_window.hpp"
#include "remote_player.hpp"

namespace zorbel::remote_player {

inline constexpr const char* kMainClass = "Winamp v1.x";
inline constexpr const char* kEqualiserClass = "Winamp EQ";
inline constexpr const char* kPlaylistClass = "Winamp PE";

// The WM_COPYDATA tags a second start hands its files over with.
enum HandOverTag : intptr_t { kAddFiles = 1, kOpenFiles = 2 };

class PlayerWindows {
public:
    // `closed` runs when the main window gets the close message.
    PlayerWindows(RemotePlayer& player, std::function<void()> closed);
    ~PlayerWindows();
    PlayerWindows(const PlayerWindows&) = delete;
    PlayerWindows& operator=(const PlayerWindows&) = delete;

    // Shows and publishes the three windows.
    void publish();

private:
    intptr_t mainProc(window::WindowHandle self, uint32_t message, intptr_t wParam, intptr_t lParam);

    RemotePlayer& player_;
    std::function<void()> closed_;
    window::OwnedWindow main_;
    window::OwnedWindow equaliser_;
    window::OwnedWindow playlist_;
};

}  // namespace zorbel::remote_player
