#pragma once
// frmDirectSoundBufferCheck: the hidden watch window of a SoundBuffer. It keeps the keys of the
// buffers that play once ("B" + number, as item and key) and ticks every 500 ms from its load
// while its thread pumps; each tick hands over to its parent, which removes the buffers that
// finished. Unloading stops the timer and forgets the list and the parent.

#include <functional>

#include "frame/keyed_collection.hpp"
#include "platform/window/owned_window.hpp"

namespace zorbel::playback {

class BufferWatch {
public:
    static constexpr const char* kClassName = "frmDirectSoundBufferCheck";
    static constexpr int64_t kIntervalMs = 500;

    // Loads the window (its timer starts); `tick` is the parent's handler.
    explicit BufferWatch(std::function<void()> tick);
    ~BufferWatch() = default;
    BufferWatch(const BufferWatch&) = delete;
    BufferWatch& operator=(const BufferWatch&) = delete;

    KeyedCollection& watched() { return watched_; }
    window::WindowHandle handle() const { return window_.get(); }

private:
    KeyedCollection watched_;
    std::function<void()> tick_;
    window::OwnedWindow window_;
};

}  // namespace zorbel::playback
