#pragma once
// Per-channel gains for interleaved 16-bit sound: a left/right pair that one thread sets and the
// engine thread reads (ChannelGain), and the ramp that applies such a pair to blocks of frames
// (GainRamp). A change of gain is spread over a few milliseconds so that it makes no click; a
// change that follows a block of silence takes effect at once, so a sound starting right after
// it is not heard at the old gain. At unity the samples pass untouched, bit for bit.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zorbel::audio {

struct StereoGain {
    float left = 1.0f;
    float right = 1.0f;
    bool operator==(const StereoGain&) const = default;
};

class ChannelGain {
public:
    void set(StereoGain gain) {
        left_.store(gain.left, std::memory_order_relaxed);
        right_.store(gain.right, std::memory_order_relaxed);
    }
    StereoGain get() const {
        return {left_.load(std::memory_order_relaxed), right_.load(std::memory_order_relaxed)};
    }

private:
    std::atomic<float> left_{1.0f};
    std::atomic<float> right_{1.0f};
};

class GainRamp {
public:
    // Frames a change of gain takes to complete: 5 ms at 44.1 kHz.
    static constexpr size_t kRampFrames = 220;

    GainRamp() = default;
    // Starts at this gain, without a ramp towards it.
    explicit GainRamp(StereoGain start) : current_(start), target_(start) {}

    // Scales `frames` frames of `channels` (1 or 2) interleaved samples towards `target`. A mono
    // block takes the mean of the two gains. When the previous block was all zeros, a new target
    // applies from the first frame.
    void apply(int16_t* samples, size_t frames, int channels, StereoGain target);

    StereoGain current() const { return current_; }

private:
    void startRamp(StereoGain target);

    StereoGain current_;
    StereoGain target_;
    StereoGain step_{0.0f, 0.0f};
    size_t remaining_ = 0;
    bool silentBefore_ = false;  // the previous block was all zeros
};

}  // namespace zorbel::audio
