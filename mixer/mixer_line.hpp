#pragma once
// MixerLine: one source line (wave, CD audio, microphone, ...) of a destination, and its controls.

#include "mixer/line_object.hpp"

namespace zorbel::mixer {

class MixerControls;

class MixerLine final : public LineObject<MixerLine> {
public:
    static const ClassInfo& typeInfo();

    int32_t Index = 0;   // the source index within the destination, 0-based
    int32_t hMixer = 0;  // borrowed
    int32_t DestIndex = 0;

    void Refresh() { readLine(hMixer, DestIndex, Index, mixerapi::MIXER_GETLINEINFOF_SOURCE); }
    Ref<MixerControls> MControls();
};

}  // namespace zorbel::mixer
