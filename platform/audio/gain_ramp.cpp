/*
 * Scales interleaved 16-bit blocks by a left/right gain and moves that gain towards each new
 * target in kRampFrames equal steps, or at once when the previous block was silent. Each apply()
 * records whether its incoming block was all zeros, and the next call uses that to choose between
 * jumping and ramping; startRamp() derives the per-frame step from the gain in effect at that
 * moment.
 */
#include "platform/audio/gain_ramp.hpp"

#include <algorithm>
#include <cmath>

namespace zorbel::audio {

namespace {

// Rounds to the nearest integer, then clamps to the 16-bit range: 30000 at gain 1.2 gives 36000,
// stored as 32767.
int16_t scaled(int16_t sample, float gain) {
    const long value = std::lrintf(static_cast<float>(sample) * gain);
    return static_cast<int16_t>(std::clamp(value, -32768L, 32767L));
}

bool allZero(const int16_t* samples, size_t count) {
    return std::all_of(samples, samples + count, [](int16_t sample) { return sample == 0; });
}

}  // namespace

void GainRamp::startRamp(StereoGain target) {
    target_ = target;
    remaining_ = kRampFrames;
    // Going from 1.0 to 0.5 gives a step of -0.5/220, about -0.00227 a frame.
    step_ = {(target.left - current_.left) / kRampFrames, (target.right - current_.right) / kRampFrames};
}

void GainRamp::apply(int16_t* samples, size_t frames, int channels, StereoGain target) {
    const bool silentBefore = silentBefore_;
    // This is tested on the samples before they are scaled.
    silentBefore_ = allZero(samples, frames * static_cast<size_t>(channels));
    if (!(target == target_)) {
        if (silentBefore) {
            // Nothing sounded: there is no click to avoid, and new sound starts at the new gain.
            current_ = target_ = target;
            remaining_ = 0;
        } else {
            startRamp(target);
        }
    }
    const StereoGain unity;
    if (remaining_ == 0 && current_ == unity) return;  // bit-exact at full gain
    for (size_t frame = 0; frame < frames; ++frame) {
        if (remaining_ > 0) {
            --remaining_;
            // The last frame of a ramp is set to the target itself, so rounding in the summed
            // steps leaves no remainder.
            if (remaining_ == 0) {
                current_ = target_;
            } else {
                current_.left += step_.left;
                current_.right += step_.right;
            }
        }
        int16_t* at = samples + frame * static_cast<size_t>(channels);
        if (channels == 2) {
            at[0] = scaled(at[0], current_.left);
            at[1] = scaled(at[1], current_.right);
        } else {
            // A left gain of 1.0 and a right gain of 0.5 scale a mono sample by 0.75.
            at[0] = scaled(at[0], (current_.left + current_.right) / 2);
        }
    }
}

}  // namespace zorbel::audio
