#pragma once
// frmMusicTimer: the hidden window (class name "frmMusicTimer") whose timer polls the module
// and remote engines for the end of their media every 500 ms while it is enabled. The tick
// handler runs on the owner thread as its queue is pumped; the timer is off at first.

#include <functional>

#include "platform/window/owned_window.hpp"

namespace zorbel::playback {

class MusicTimer {
public:
    static constexpr const char* kClassName = "frmMusicTimer";
    static constexpr int64_t kIntervalMilliseconds = 500;

    explicit MusicTimer(std::function<void()> onTick);
    MusicTimer(const MusicTimer&) = delete;
    MusicTimer& operator=(const MusicTimer&) = delete;

    void enable();
    void disable();
    bool enabled() const { return enabled_; }
    window::WindowHandle handle() const { return window_.get(); }

private:
    std::function<void()> onTick_;
    window::OwnedWindow window_;
    bool enabled_ = false;
};

}  // namespace zorbel::playback
