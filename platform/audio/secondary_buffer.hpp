#pragma once
// A sound buffer as mixed sound programs use it: a whole sound in memory, played once or looped
// through the engine, stopped and resumed, with volume and pan in the classic units, its own
// playback frequency and a chain of classic effects. Several sound at once; each renders its
// own stream at the engine's mixing rate and scales it by the gain of the mixer line it plays
// on. At full volume, centred, at its own rate and without effects, a sound at the mixing rate
// reaches the output bit for bit.
//
// Made, driven and released on one thread; rendering runs on the engine thread.

#include <cstdint>
#include <memory>

#include "platform/audio/buffer_effect.hpp"
#include "platform/audio/gain_ramp.hpp"
#include "platform/audio/sound_file.hpp"

namespace zorbel::audio {

class Stream;
struct BufferRenderState;

// Classic ranges: volume in hundredths of a decibel, pan from full left to full right.
inline constexpr int32_t kSilentVolume = -10000;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanRight = 10000;

class SecondaryBuffer {
public:
    // Null when the engine cannot make a stream. `lineGain` may be null (no line).
    static std::unique_ptr<SecondaryBuffer> create(std::shared_ptr<const SoundData> sound,
                                                   std::shared_ptr<const ChannelGain> lineGain);
    ~SecondaryBuffer();
    SecondaryBuffer(const SecondaryBuffer&) = delete;
    SecondaryBuffer& operator=(const SecondaryBuffer&) = delete;

    // Starts from the current position, or changes only the looping of a buffer that plays.
    void play(bool loop);
    // Stops; the position stays, so play() resumes. A buffer that ended by itself is at 0.
    void stop();
    // Sounding (including its effects' tail) since play() and not stopped or ended.
    bool playing() const;
    bool looping() const;

    // The play position in bytes of the sound's own format.
    uint32_t position() const;
    void setPosition(uint32_t bytes);  // beyond the end: the end

    // The setters take values checked by the caller against the classic ranges.
    void setVolume(int32_t hundredthsOfDb);  // -10000 (silence) .. 0
    void setPan(int32_t pan);                // -10000 (left only) .. 10000 (right only)
    void setFrequency(uint32_t hertz);       // 0: the sound's own rate
    int32_t volume() const;
    int32_t pan() const;
    uint32_t frequency() const;              // the rate it plays at
    void setEffects(EffectChain chain);

    const SoundData& sound() const { return *sound_; }
    int blockAlign() const { return 2 * sound_->channels; }

private:
    SecondaryBuffer(std::shared_ptr<const SoundData> sound, std::shared_ptr<BufferRenderState> state);

    std::shared_ptr<const SoundData> sound_;
    std::shared_ptr<BufferRenderState> state_;
    std::shared_ptr<Stream> stream_;
};

// The level factor of a classic volume: 10^(v/2000); 0 at -10000 and below.
float volumeFactor(int32_t hundredthsOfDb);
// The left and right factors of a classic pan: the far side is turned down by |pan|/100 dB.
StereoGain panFactors(int32_t pan);

}  // namespace zorbel::audio
