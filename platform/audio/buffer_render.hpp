#pragma once
// What a sound buffer's stream renders from, shared by the buffer (owner thread) and its render
// callback (engine thread) under one mutex: the sound, the read position and step, looping,
// the volume and pan factors, the effect chain and the state of its tail.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/buffer_effect.hpp"
#include "platform/audio/gain_ramp.hpp"
#include "platform/audio/sound_file.hpp"

namespace zorbel::audio {

struct BufferRenderState {
    BufferRenderState(std::shared_ptr<const SoundData> sound, std::shared_ptr<const ChannelGain> lineGain,
                      int mixingRate);

    // Fills up to `frames` stereo frames; fewer when a buffer played once has ended (its
    // position then goes back to the start).
    size_t render(int16_t* out, size_t frames);

    std::mutex mutex;
    std::shared_ptr<const SoundData> sound;
    std::shared_ptr<const ChannelGain> lineGain;  // may be null
    GainRamp lineRamp;
    int mixingRate;
    double position = 0;  // in frames of the sound
    double step = 1;      // frames of the sound per output frame
    bool loop = false;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;  // 0: the sound's own
    StereoGain gains;        // volume and pan together
    EffectChain effects;
    size_t tailGapFrames = 0;  // the tail ends after this much silence

private:
    bool exact() const;
    size_t copyExact(int16_t* out, size_t frames);
    size_t renderFloat(size_t frames);
    size_t readWhole(size_t produced, size_t frames);
    size_t endTail(size_t start, size_t produced);
    void toSamples(int16_t* out, size_t frames) const;

    std::vector<float> scratch_;
    bool inTail_ = false;
    size_t tailFrames_ = 0;
    size_t silentRun_ = 0;
};

}  // namespace zorbel::audio
