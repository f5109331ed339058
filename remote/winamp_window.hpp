#pragma once
// A window of the outside player, looked up by class name: a top-level window of this process
// when there is one, else one published by another process.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/window/remote_window.hpp"
#include "platform/window/window_handle.hpp"

namespace zorbel::remote {

inline constexpr const char* kMainWindowClass = "Winamp v1.x";
inline constexpr const char* kEqualiserWindowClass = "Winamp EQ";
inline constexpr const char* kPlaylistWindowClass = "Winamp PE";

class WinampWindow {
public:
    static std::optional<WinampWindow> find(std::string_view className);

    // The window procedure's result; nullopt when the window is gone or did not answer in time.
    std::optional<intptr_t> send(uint32_t message, intptr_t wParam, intptr_t lParam) const;
    bool post(uint32_t message, intptr_t wParam, intptr_t lParam) const;
    void show(bool visible) const;

private:
    window::WindowHandle local_ = window::kNoWindow;
    std::optional<window::RemoteWindow> remote_;
};

}  // namespace zorbel::remote
