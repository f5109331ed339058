/*
 * Implements SecondaryBuffer on top of an engine stream. Its settings live in a BufferRenderState
 * that it shares with the stream's render callback, and each setter and getter takes that state's
 * mutex, because rendering reads the state on the engine thread. Volume and pan are folded into
 * one pair of channel gains whenever either one changes. Frequency is turned into a step of source
 * frames per output frame.
 */
#include "platform/audio/secondary_buffer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/buffer_render.hpp"
#include "platform/audio/engine.hpp"
#include "platform/audio/stream.hpp"

namespace zorbel::audio {

namespace {

// Silence this long beyond the effects' own gaps ends a tail.
constexpr double kTailSilenceSeconds = 0.05;

}  // namespace

float volumeFactor(int32_t hundredthsOfDb) {
    // Volumes at or below -10000 give silence, and volumes at or above 0 give full level.
    if (hundredthsOfDb <= kSilentVolume) return 0.0f;
    if (hundredthsOfDb >= 0) return 1.0f;
    // -2000 gives 10^-1 = 0.1; -600 gives about 0.5.
    return static_cast<float>(std::pow(10.0, hundredthsOfDb / 2000.0));
}

StereoGain panFactors(int32_t pan) {
    // A negative pan turns the right side down: -2000 leaves left at 1 and right at 0.1.
    if (pan < 0) return {1.0f, volumeFactor(pan)};
    return {volumeFactor(-pan), 1.0f};
}

std::unique_ptr<SecondaryBuffer> SecondaryBuffer::create(std::shared_ptr<const SoundData> sound,
                                                         std::shared_ptr<const ChannelGain> lineGain) {
    if (!sound || sound->frames() == 0) return nullptr;
    Engine& engine = Engine::instance();
    // The render lambda holds its own copy of this pointer, so the state lives as long as either
    // the buffer or the stream.
    auto state = std::make_shared<BufferRenderState>(sound, std::move(lineGain), engine.mixingRate());
    std::unique_ptr<SecondaryBuffer> buffer(new SecondaryBuffer(std::move(sound), state));
    // The stream is always stereo at the mixing rate, whatever the sound's own format.
    buffer->stream_ = engine.createStream({state->mixingRate, 2},
                                          [state](int16_t* out, size_t frames) { return state->render(out, frames); });
    if (!buffer->stream_) return nullptr;
    return buffer;
}

SecondaryBuffer::SecondaryBuffer(std::shared_ptr<const SoundData> sound, std::shared_ptr<BufferRenderState> state)
    : sound_(std::move(sound)), state_(std::move(state)) {}

SecondaryBuffer::~SecondaryBuffer() {
    // Stops the stream, so the engine no longer renders this sound once the buffer is gone.
    if (stream_) stream_->stop();
}

void SecondaryBuffer::play(bool loop) {
    {
        std::lock_guard lock(state_->mutex);
        state_->loop = loop;
    }
    // A stream that is already playing is not restarted, so only the loop flag changes.
    if (!stream_->playing()) stream_->play();
}

void SecondaryBuffer::stop() { stream_->stop(); }

bool SecondaryBuffer::playing() const { return stream_->playing(); }

bool SecondaryBuffer::looping() const {
    std::lock_guard lock(state_->mutex);
    return state_->loop;
}

uint32_t SecondaryBuffer::position() const {
    std::lock_guard lock(state_->mutex);
    // The position is fractional and may lie past the end: at 1000.7 frames of stereo it reports
    // 1000 × 4 = 4000 bytes.
    const auto frame = std::min(static_cast<size_t>(state_->position), sound_->frames());
    return static_cast<uint32_t>(frame * static_cast<size_t>(blockAlign()));
}

void SecondaryBuffer::setPosition(uint32_t bytes) {
    std::lock_guard lock(state_->mutex);
    // Bytes round down to whole frames: 4003 bytes of stereo become frame 1000.
    state_->position = static_cast<double>(std::min<size_t>(bytes / static_cast<uint32_t>(blockAlign()), sound_->frames()));
}

void SecondaryBuffer::setVolume(int32_t hundredthsOfDb) {
    std::lock_guard lock(state_->mutex);
    state_->volume = hundredthsOfDb;
    const float level = volumeFactor(hundredthsOfDb);
    const StereoGain sides = panFactors(state_->pan);
    // Volume -2000 with pan 2000 gives left 0.1 × 0.1 = 0.01 and right 0.1.
    state_->gains = {level * sides.left, level * sides.right};
}

void SecondaryBuffer::setPan(int32_t pan) {
    std::lock_guard lock(state_->mutex);
    state_->pan = pan;
    const float level = volumeFactor(state_->volume);
    const StereoGain sides = panFactors(pan);
    state_->gains = {level * sides.left, level * sides.right};
}

void SecondaryBuffer::setFrequency(uint32_t hertz) {
    std::lock_guard lock(state_->mutex);
    state_->frequency = hertz;
    const uint32_t rate = hertz ? hertz : static_cast<uint32_t>(sound_->sampleRate);
    // Playing a 22050 Hz rate at a 44100 Hz mixing rate gives a step of 0.5 source frames per
    // output frame.
    state_->step = static_cast<double>(rate) / state_->mixingRate;
}

int32_t SecondaryBuffer::volume() const {
    std::lock_guard lock(state_->mutex);
    return state_->volume;
}

int32_t SecondaryBuffer::pan() const {
    std::lock_guard lock(state_->mutex);
    return state_->pan;
}

uint32_t SecondaryBuffer::frequency() const {
    std::lock_guard lock(state_->mutex);
    return state_->frequency ? state_->frequency : static_cast<uint32_t>(sound_->sampleRate);
}

void SecondaryBuffer::setEffects(EffectChain chain) {
    size_t gap = 0;
    // The longest gap among the effects is found before the lock is taken.
    for (const auto& effect : chain) gap = std::max(gap, effect->silentGapFrames());
    std::lock_guard lock(state_->mutex);
    state_->effects = std::move(chain);
    // At 44100 Hz, this adds 2205 frames to that gap.
    state_->tailGapFrames = gap + static_cast<size_t>(kTailSilenceSeconds * state_->mixingRate);
}

}  // namespace zorbel::audio
