#pragma once
// DirectSoundSecondaryBuffer8: one mixed sound buffer as SoundBuffer keeps it in m_BufCol, with
// the classic buffer members a host may call on it: Play, Stop, GetStatus, volume, pan,
// frequency and position. A control the buffer was not made with (its capability flags) fails
// with the control-unavailable error, a value outside its classic range with invalid-parameter.

#include <cstdint>
#include <memory>

#include "frame/object.hpp"
#include "platform/audio/secondary_buffer.hpp"

namespace zorbel::playback {

class DirectSoundSecondaryBuffer8 final : public Dispatchable<DirectSoundSecondaryBuffer8> {
public:
    static const ClassInfo& typeInfo();

    DirectSoundSecondaryBuffer8(std::unique_ptr<audio::SecondaryBuffer> buffer, int32_t flags)
        : buffer_(std::move(buffer)), flags_(flags) {}

    void Play(int32_t flags);
    void Stop() { buffer_->stop(); }
    int32_t GetStatus();
    void SetVolume(int32_t volume);
    int32_t GetVolume();
    void SetPan(int32_t pan);
    int32_t GetPan();
    void SetFrequency(int32_t frequency);
    int32_t GetFrequency();
    void SetCurrentPosition(int32_t position);
    void GetCurrentPosition(int32_t& playCursor, int32_t& writeCursor);
    int32_t GetCaps() const { return flags_; }

    // The effects, set once after creation; needs the effects capability.
    void setEffects(audio::EffectChain chain);

private:
    void require(int32_t flag) const;

    std::unique_ptr<audio::SecondaryBuffer> buffer_;
    int32_t flags_;
};

}  // namespace zorbel::playback
