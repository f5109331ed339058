#pragma once
// Mixer device 0, the library's own software mixer: a "Speakers" destination whose volume and
// mute are the audio engine's master gain, and the source lines "Wave", "Synth" and "CD Audio"
// whose volume and mute scale what the library plays on those paths. Every value set is kept
// under HKCU\Software\ZorbelKit\Mixer, so the next process starts where this one stopped.

#include <memory>

#include "platform/audio/gain_ramp.hpp"
#include "platform/mixer/mixer_device.hpp"

namespace zorbel::mixerapi {

// The paths the software mixer has a source line for, in line order.
enum class SourceLine { Wave = 0, Synth = 1, CD = 2 };

// The gain the software mixer's source line gives its path, for that path's renderer to apply
// (with an audio::GainRamp). The first call also sets the engine's master gain from the stored
// values, so every path that plays through a source line hears the mixer as it was left.
std::shared_ptr<const audio::ChannelGain> sourceLineGain(SourceLine line);

class SoftwareMixer final : public MixerDevice {
public:
    // The process's software mixer, made from its stored values on first use.
    static std::shared_ptr<SoftwareMixer> instance();
    // A software mixer made from the stored values now (the start values where none are
    // stored); it sets the engine's gains like the process's own.
    static std::shared_ptr<SoftwareMixer> fromStoredValues();

    std::shared_ptr<const audio::ChannelGain> lineGain(SourceLine line) const;

    void changed(ControlModel& control) override;

private:
    SoftwareMixer();
    void loadStoredValues();
    void applyGains();

    static constexpr size_t kSourceLines = 3;
    std::shared_ptr<audio::ChannelGain> lineGains_[kSourceLines];
};

// The gain a volume value and a mute value stand for: value / 65535 per channel (clamped to
// 0..65535), silence when muted.
audio::StereoGain gainOf(int32_t leftVolume, int32_t rightVolume, int32_t mute);

}  // namespace zorbel::mixerapi
