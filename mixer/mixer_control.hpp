#pragma once
// MixerControl: one control of a line (volume, mute, bass, a meter, a source selector, ...) and
// its current values per channel, as the platform's raw 32-bit values.

#include <string>

#include "frame/object.hpp"
#include "platform/mixer/mixer_api.hpp"

namespace zorbel::mixer {

class MixerControl final : public Dispatchable<MixerControl> {
public:
    static const ClassInfo& typeInfo();

    int32_t Index = 0;   // position among the line's controls, 0-based
    int32_t LineID = 0;  // the line's identifier
    int32_t hMixer = 0;  // borrowed

    void Refresh();
    int32_t ControlID() const { return static_cast<int32_t>(record_.dwControlID); }
    int32_t ControlType() const { return static_cast<int32_t>(record_.dwControlType); }
    int32_t ControlClass() const;
    int32_t ControlFlags() const { return static_cast<int32_t>(record_.fdwControl); }
    int32_t MultipleItemsCount() const { return static_cast<int32_t>(record_.cMultipleItems); }
    std::string ShortName() const;
    std::string Name() const;
    int32_t GetChannelValue(int32_t Channel);
    bool SetChannelValue(int32_t Channel, int32_t NewValue);

    // Library-internal: the line's control and channel counts, given by MixerControls.
    void setLineCounts(uint32_t controlCount, uint32_t channelCount) {
        lineControls_ = controlCount;
        lineChannels_ = channelCount;
    }

private:
    // The number of values the control has: 0 for a custom control, 1 when uniform, else the
    // line's channels.
    uint32_t valueCount() const;
    bool filled() const { return record_.cbStruct != 0; }

    mixerapi::MIXERCONTROLA record_;
    uint32_t lineControls_ = 0;
    uint32_t lineChannels_ = 0;
};

}  // namespace zorbel::mixer
