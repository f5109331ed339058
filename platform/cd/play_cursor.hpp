#pragma once
// What a playing CD renders, shared between the player on the host's thread and the audio
// engine's thread: the disc, the next sample frame to play and the frame to stop before, and
// a block of sectors read ahead so that a drive is not asked for every 20 ms of sound.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/cd/disc.hpp"

namespace zorbel::cd {

class PlayCursor {
public:
    // Sets the disc and the range to play, in sample frames from address 0.
    void reset(std::shared_ptr<Disc> disc, uint64_t frame, uint64_t end);
    uint64_t frame() const;
    bool atEnd() const;

    // Fills up to `frames` stereo frames from the cursor on and moves it; fewer at the end of
    // the range or when the disc cannot be read (the range then ends where reading failed).
    // The first call that reaches the end of a range calls the ended handler.
    size_t render(int16_t* samples, size_t frames);

    // Runs on the rendering thread; replacing or clearing it waits for a running call.
    void onEnded(std::function<void()> handler);

private:
    size_t fill(int16_t* samples, size_t frames, bool& reachedEnd);
    bool fillCache(uint32_t address);  // under the mutex

    static constexpr uint32_t kReadAheadSectors = 32;

    mutable std::mutex mutex_;
    std::shared_ptr<Disc> disc_;
    uint64_t frame_ = 0;
    uint64_t end_ = 0;
    std::vector<int16_t> cache_;
    uint32_t cacheAddress_ = 0;
    uint32_t cacheSectors_ = 0;
    bool endReported_ = false;

    std::mutex handlerMutex_;
    std::function<void()> ended_;
};

}  // namespace zorbel::cd
