#pragma once
// The master volume of a mixer, reached through the mixer object tree only: the first volume
// control of each speakers destination, read and written on channel 1. Reading takes the last
// speakers destination's value (0 when there is none); writing sets every one of them.

#include <cstdint>
#include <vector>

#include "frame/ref.hpp"
#include "mixer/mixer.hpp"
#include "mixer/mixer_control.hpp"
#include "mixer/mixer_destinations.hpp"

namespace zorbel::playback {

inline constexpr int32_t kVolumeControlType = 0x50030001;
inline constexpr int32_t kSpeakersComponentType = 4;

// The master volume controls of a mixer as found now; the mixer handle they use stays open
// while the object lives.
class MasterVolume {
public:
    explicit MasterVolume(mixer::Mixer& mixer);

    int32_t get() const;
    void set(int32_t value) const;
    bool found() const { return !controls_.empty(); }

private:
    Ref<mixer::MixerDestinations> destinations_;
    std::vector<Ref<mixer::MixerControl>> controls_;
};

// The mixer of this 1-based index in the machine's mixer list. Error 0x8004221F "Error selecting
// mixer - " with the lookup's own description when there is no such mixer.
Ref<mixer::Mixer> selectMixer(int32_t mixerIndex);

}  // namespace zorbel::playback
