/*
 * Keeps the play position and a read-ahead cache under mutex_, shared by the host thread's reset,
 * frame and atEnd calls and the audio thread's render. render fills under mutex_, then calls the
 * ended handler under handlerMutex_ only after mutex_ is released, so the handler may call the
 * cursor's own methods.
 */
#include "platform/cd/play_cursor.hpp"

#include <algorithm>
#include <cstring>

namespace zorbel::cd {

void PlayCursor::reset(std::shared_ptr<Disc> disc, uint64_t frame, uint64_t end) {
    std::lock_guard lock(mutex_);
    // The cache is kept on a seek within the same disc, since its sectors still hold the same
    // samples.
    if (disc != disc_) cacheSectors_ = 0;
    disc_ = std::move(disc);
    frame_ = frame;
    end_ = end;
    // An empty range counts as already reported, so it never calls the ended handler.
    endReported_ = frame >= end;
}

void PlayCursor::onEnded(std::function<void()> handler) {
    std::lock_guard lock(handlerMutex_);
    ended_ = std::move(handler);
}

uint64_t PlayCursor::frame() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

bool PlayCursor::atEnd() const {
    std::lock_guard lock(mutex_);
    return frame_ >= end_;
}

bool PlayCursor::fillCache(uint32_t address) {
    // The end frame is rounded up to whole sectors: an end of 1000 frames gives 2. The read is
    // capped at kReadAheadSectors or the sectors left before that end.
    const uint64_t endAddress = (end_ + kSampleFramesPerSector - 1) / kSampleFramesPerSector;
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(kReadAheadSectors, endAddress - address));
    cache_.resize(size_t{count} * kSampleFramesPerSector * 2);
    // Cleared before the read, so a failed read leaves no stale sectors to be served.
    cacheSectors_ = 0;
    if (count == 0 || !disc_->readSectors(address, count, cache_.data())) return false;
    cacheAddress_ = address;
    cacheSectors_ = count;
    return true;
}

size_t PlayCursor::render(int16_t* samples, size_t frames) {
    bool reachedEnd = false;
    const size_t filled = fill(samples, frames, reachedEnd);
    if (reachedEnd) {
        std::lock_guard lock(handlerMutex_);
        if (ended_) ended_();
    }
    return filled;
}

size_t PlayCursor::fill(int16_t* samples, size_t frames, bool& reachedEnd) {
    std::lock_guard lock(mutex_);
    size_t filled = 0;
    while (filled < frames && frame_ < end_ && disc_) {
        const uint32_t address = static_cast<uint32_t>(frame_ / kSampleFramesPerSector);
        if (address < cacheAddress_ || address >= cacheAddress_ + cacheSectors_) {
            if (!fillCache(address)) {
                end_ = frame_;  // an unreadable sector ends the play here
                break;
            }
        }
        const uint64_t cacheFrame = uint64_t{cacheAddress_} * kSampleFramesPerSector;
        const uint64_t cacheEnd = cacheFrame + uint64_t{cacheSectors_} * kSampleFramesPerSector;
        // The run is the least of what is still wanted, what is left of the range and what is left
        // in the cache. Example: frame 1000 with sectors 1 to 32 cached (frames 588 to 19404) and
        // 512 wanted gives 512.
        const size_t run = static_cast<size_t>(std::min<uint64_t>({frames - filled, end_ - frame_, cacheEnd - frame_}));
        std::memcpy(samples + filled * 2, cache_.data() + (frame_ - cacheFrame) * 2, run * 2 * sizeof(int16_t));
        filled += run;
        frame_ += run;
    }
    // The end is reported once for each range, even if render is called again while at the end.
    reachedEnd = frame_ >= end_ && !endReported_;
    if (reachedEnd) endReported_ = true;
    return filled;
}

}  // namespace zorbel::cd
