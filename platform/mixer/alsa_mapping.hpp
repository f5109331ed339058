#pragma once
// How one ALSA card's simple mixer elements become a mixer of the mixer service: a "Speakers"
// destination with the master volume and its playback sources, a "Recording" destination with
// the capture volume, the capture source selector and its capture sources. A plain function
// of the element descriptions, so that it can be checked without a sound card. README.md
// beside this file describes the mapping.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/mixer/mixer_model.hpp"

namespace zorbel::mixerapi {

// One side (playback or capture) of a simple mixer element.
struct AlsaSide {
    bool hasVolume = false;
    bool hasSwitch = false;
    uint32_t channels = 0;  // 1 mono, 2 stereo (more are shown as 2)
    long minimum = 0;       // volume range
    long maximum = 0;
};

struct AlsaElement {
    std::string name;  // "Master", "PCM", "Capture", "Mic", ...
    uint32_t index = 0;
    AlsaSide playback;
    AlsaSide capture;
    std::vector<std::string> enumItems;  // an enumerated element's item names
    bool captureEnum = false;            // an enumerated element that picks the capture source
};

struct AlsaCard {
    std::string name;  // the card's name
    std::vector<AlsaElement> elements;
};

// What a mapped control stands for.
enum class AlsaControlKind { PlaybackVolume, PlaybackSwitch, CaptureVolume, CaptureSwitch, CaptureSource };
struct AlsaBinding {
    size_t element = 0;  // index into AlsaCard::elements
    AlsaControlKind kind = AlsaControlKind::PlaybackVolume;
};

struct AlsaMapping {
    MixerModel model;
    std::map<uint32_t, AlsaBinding> bindings;  // by control identifier
};

AlsaMapping mapAlsaCard(const AlsaCard& card);

// Volume conversions between the mixer's 0..65535 and an element's own range.
int32_t mixerVolumeOf(long value, long minimum, long maximum);
long alsaVolumeOf(int32_t value, long minimum, long maximum);

}  // namespace zorbel::mixerapi
