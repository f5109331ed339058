#pragma once
// MixerDestination: one destination line (speakers, recording, ...) of a mixer, its source lines
// and its controls.

#include "mixer/line_object.hpp"

namespace zorbel::mixer {

class MixerLines;
class MixerControls;

class MixerDestination final : public LineObject<MixerDestination> {
public:
    static const ClassInfo& typeInfo();

    int32_t Index = 0;   // the destination index, 0-based
    int32_t hMixer = 0;  // borrowed, never closed here

    void Refresh() { readLine(hMixer, Index, 0, mixerapi::MIXER_GETLINEINFOF_DESTINATION); }
    Ref<MixerLines> Lines();
    Ref<MixerControls> MControls();
};

}  // namespace zorbel::mixer
