#pragma once
// frmMediaPlayer: the window that carries the player control for MediaFile. Loading it makes
// the window (hidden, class name "frmMediaPlayer") and ties the control's reports to the owner;
// unloading closes the control's file and destroys the window. The control itself lives as
// long as this object, so its settings (the play count) outlast a load.
//
// The window is sized around the control (control width + 9, height + 6 pixels) and, when the
// owner asks for it, centred on the screen. The control's area is its panel, or for a file
// with video the picture at its natural size; each new picture is painted into the window's
// pixel surface at the top-left corner. A click on the window or the control reaches the
// owner through the control's click report, after the click's own message has been handled.

#include <cstdint>
#include <optional>

#include "platform/media/media_player.hpp"
#include "platform/window/owned_window.hpp"
#include "platform/window/surface.hpp"

namespace zorbel::playback {

// What the window hands on to its owner; every call comes from the owner thread's queue.
class PlayerWindowOwner {
public:
    virtual void playerEnded() = 0;
    virtual void playerClicked() = 0;
    virtual void playerFailed() = 0;
    virtual bool centreOnScreen() const = 0;

protected:
    ~PlayerWindowOwner() = default;
};

class PlayerWindow {
public:
    static constexpr const char* kClassName = "frmMediaPlayer";
    // The control's area while it shows no picture: its control panel.
    static constexpr int32_t kPanelWidth = 285;
    static constexpr int32_t kPanelHeight = 46;

    PlayerWindow();
    ~PlayerWindow();
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;

    // Makes the window when it is not loaded, and makes `owner` the one the reports go to.
    void load(PlayerWindowOwner* owner);
    void unload();
    bool loaded() const { return static_cast<bool>(window_); }
    window::WindowHandle handle() const { return window_.get(); }

    media::MediaPlayer& control() { return control_; }

    // Shows the window; modal waits, pumping the queue, until it is hidden or unloaded.
    void show(bool modal);
    void hide();
    void sizeToControl();

private:
    struct ControlSize {
        int32_t width;
        int32_t height;
    };
    ControlSize controlSize() const;
    void showVideoFrame();
    void paint(window::Surface& surface) const;
    intptr_t handleMessage(window::WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam);
    void connectReports();

    media::MediaPlayer control_;
    window::OwnedWindow window_;
    PlayerWindowOwner* owner_ = nullptr;
    std::optional<media::VideoFrame> picture_;  // the control's current picture, once reported
};

}  // namespace zorbel::playback
