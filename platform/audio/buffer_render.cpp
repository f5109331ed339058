#include "platform/audio/buffer_render.hpp"

#include <algorithm>
#include <cmath>

namespace zorbel::audio {

namespace {

constexpr float kSilence = 0.5f / 32768;
constexpr double kMaxTailSeconds = 30;

// Rounds to nearest, ties to even, like the engine's own conversion: adding and taking away
// 1.5·2^23 leaves a float of that size no fraction bits (faster than a call to lrintf).
int16_t toSample(float value) {
    constexpr float kRound = 12582912.0f;
    float sample = value * 32768.0f;
    sample = sample > -32768.0f ? sample : -32768.0f;  // NaN goes to the floor too
    sample = sample < 32767.0f ? sample : 32767.0f;
    return static_cast<int16_t>((sample + kRound) - kRound);
}

}  // namespace

BufferRenderState::BufferRenderState(std::shared_ptr<const SoundData> sound, std::shared_ptr<const ChannelGain> lineGain,
                                     int mixingRate)
    : sound(std::move(sound)), lineGain(std::move(lineGain)),
      lineRamp(this->lineGain ? this->lineGain->get() : StereoGain{}), mixingRate(mixingRate) {
    step = static_cast<double>(this->sound->sampleRate) / mixingRate;
}

// Full volume, centred, at the mixing rate on whole frames and without effects: the samples go
// out as they are.
bool BufferRenderState::exact() const {
    return step == 1 && gains == StereoGain{} && effects.empty() && position == std::floor(position) && !inTail_;
}

size_t BufferRenderState::render(int16_t* out, size_t frames) {
    std::lock_guard lock(mutex);
    size_t produced = 0;
    if (exact()) {
        produced = copyExact(out, frames);
    } else {
        produced = renderFloat(frames);
        toSamples(out, produced);
    }
    if (lineGain) lineRamp.apply(out, produced, 2, lineGain->get());
    if (produced < frames) {  // played once to its end: the next play starts over
        position = 0;
        inTail_ = false;
        tailFrames_ = silentRun_ = 0;
    }
    return produced;
}

size_t BufferRenderState::copyExact(int16_t* out, size_t frames) {
    const std::vector<int16_t>& samples = sound->samples;
    const size_t total = sound->frames();
    const bool mono = sound->channels == 1;
    size_t produced = 0;
    auto at = static_cast<size_t>(position);
    while (produced < frames) {
        if (at >= total) {
            if (!loop) break;
            at = 0;
        }
        const size_t n = std::min(frames - produced, total - at);
        for (size_t i = 0; i < n; ++i) {
            if (mono) {
                out[2 * (produced + i)] = out[2 * (produced + i) + 1] = samples[at + i];
            } else {
                out[2 * (produced + i)] = samples[2 * (at + i)];
                out[2 * (produced + i) + 1] = samples[2 * (at + i) + 1];
            }
        }
        produced += n;
        at += n;
    }
    position = static_cast<double>(at);
    return produced;
}

// Reads the sound at the step (linear interpolation between frames), then runs the effects;
// after the end of a sound played once, silence goes through the effects until their tail dies.
size_t BufferRenderState::renderFloat(size_t frames) {
    scratch_.resize(2 * frames);  // every frame is written below, the tail's with silence
    const std::vector<int16_t>& samples = sound->samples;
    const size_t total = sound->frames();
    const int channels = sound->channels;
    size_t produced = 0;
    size_t tailStart = frames;
    for (; produced < frames; ++produced) {
        if (inTail_) {
            scratch_[2 * produced] = scratch_[2 * produced + 1] = 0.0f;
            continue;
        }
        if (step == 1 && position == std::floor(position) && position < static_cast<double>(total)) {
            produced += readWhole(produced, frames) - 1;  // at the sound's own rate: no interpolation
            continue;
        }
        if (position >= static_cast<double>(total)) {
            if (loop) {
                position = std::fmod(position, static_cast<double>(total));
            } else {
                inTail_ = true;
                tailStart = produced;
                if (effects.empty()) break;
                scratch_[2 * produced] = scratch_[2 * produced + 1] = 0.0f;
                continue;
            }
        }
        const auto at = static_cast<size_t>(position);
        const auto fraction = static_cast<float>(position - static_cast<double>(at));
        const size_t next = at + 1 < total ? at + 1 : (loop ? 0 : at);
        for (int c = 0; c < 2; ++c) {
            const int source = channels == 1 ? 0 : c;
            const float a = samples[at * channels + source] / 32768.0f;
            const float b = samples[next * channels + source] / 32768.0f;
            scratch_[2 * produced + c] = a + (b - a) * fraction;
        }
        position += step;
    }
    if (tailStart < frames && effects.empty()) return tailStart;
    for (auto& effect : effects) effect->process(scratch_.data(), produced);
    if (inTail_) produced = endTail(tailStart == frames ? 0 : tailStart, produced);
    return produced;
}

// Converts whole frames from the position on, up to the end of the sound or of the block;
// returns how many (at least one).
size_t BufferRenderState::readWhole(size_t produced, size_t frames) {
    const auto at = static_cast<size_t>(position);
    const size_t n = std::min(frames - produced, sound->frames() - at);
    const int16_t* source = sound->samples.data() + at * static_cast<size_t>(sound->channels);
    float* target = scratch_.data() + 2 * produced;
    constexpr float kScale = 1.0f / 32768;
    if (sound->channels == 1) {
        for (size_t i = 0; i < n; ++i) target[2 * i] = target[2 * i + 1] = source[i] * kScale;
    } else {
        for (size_t i = 0; i < 2 * n; ++i) target[i] = source[i] * kScale;
    }
    position += static_cast<double>(n);
    return n;
}

// Counts the tail's silent frames from `start`; the tail ends once it was silent for the
// effects' longest gap (or after kMaxTailSeconds).
size_t BufferRenderState::endTail(size_t start, size_t produced) {
    const auto limit = static_cast<size_t>(kMaxTailSeconds * mixingRate);
    for (size_t i = start; i < produced; ++i) {
        const bool silent = std::fabs(scratch_[2 * i]) < kSilence && std::fabs(scratch_[2 * i + 1]) < kSilence;
        silentRun_ = silent ? silentRun_ + 1 : 0;
        if (silentRun_ > tailGapFrames || ++tailFrames_ > limit) return i + 1;
    }
    return produced;
}

void BufferRenderState::toSamples(int16_t* out, size_t frames) const {
    for (size_t i = 0; i < frames; ++i) {
        out[2 * i] = toSample(scratch_[2 * i] * gains.left);
        out[2 * i + 1] = toSample(scratch_[2 * i + 1] * gains.right);
    }
}

}  // namespace zorbel::audio
