/*
 * Creates and fills the OpenAL buffers behind PcmBuffer and the stream buffers. create() checks
 * the format and size before taking the core's mutex, makes and fills the buffer under that lock
 * only while the core is open, and registers it afterwards. Deleting the OpenAL name also happens
 * only while the core is open.
 */
#include "platform/audio/pcm_buffer.hpp"

#include <limits>

namespace zorbel::audio {

ALenum alFormatFor(int channels) {
    // The 0 for any other channel count is what makes create() refuse the format.
    return channels == 1 ? AL_FORMAT_MONO16 : channels == 2 ? AL_FORMAT_STEREO16 : 0;
}

void fillAlBuffer(ALuint buffer, const int16_t* samples, size_t frames, PcmFormat format,
                  std::vector<int16_t>& widened) {
    if (format.channels == 1) {
        widened.resize(frames * 2);
        // Three mono frames a, b and c become a a b b c c.
        for (size_t i = 0; i < frames; ++i) widened[2 * i] = widened[2 * i + 1] = samples[i];
        samples = widened.data();
    }
    // Always two channels of 2 bytes, so the size is frames × 4 bytes.
    alBufferData(buffer, AL_FORMAT_STEREO16, samples, static_cast<ALsizei>(frames * 4), format.sampleRate);
}

std::shared_ptr<PcmBuffer> PcmBuffer::create(std::shared_ptr<EngineCore> core, PcmFormat format,
                                             const int16_t* samples, size_t frames) {
    const ALenum alFormat = alFormatFor(format.channels);
    if (!alFormat || format.sampleRate <= 0 || frames == 0 || !samples) return nullptr;
    // Keeps frames × 2 × channels within ALsizei; for stereo the limit is max/4 frames.
    const size_t limit = static_cast<size_t>(std::numeric_limits<ALsizei>::max()) / (2 * static_cast<size_t>(format.channels));
    if (frames > limit) return nullptr;
    std::shared_ptr<PcmBuffer> buffer(new PcmBuffer(core, format, frames));
    {
        std::lock_guard lock(core->mutex);
        if (!core->open) return nullptr;
        // Clears any earlier error, so the following check sees only this call's error.
        alGetError();
        alGenBuffers(1, &buffer->buffer_);
        if (alGetError() != AL_NO_ERROR) return nullptr;
        alBufferData(buffer->buffer_, alFormat, samples, static_cast<ALsizei>(frames * 2 * format.channels),
                     format.sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            // Resetting the name to 0 keeps the destructor from deleting it a second time.
            alDeleteBuffers(1, &buffer->buffer_);
            buffer->buffer_ = 0;
            return nullptr;
        }
    }
    core->add(buffer);
    return buffer;
}

PcmBuffer::~PcmBuffer() {
    std::lock_guard lock(core_->mutex);
    releaseAl();
}

void PcmBuffer::releaseAl() {
    // When the core is closed, the name is only cleared and not deleted.
    if (buffer_ && core_->open) alDeleteBuffers(1, &buffer_);
    buffer_ = 0;
}

}  // namespace zorbel::audio
