#pragma once
// The shape and values of one mixer device as the mixer service answers them: its
// capabilities, its destination lines with their source lines, every line's controls and each
// control's current values. The software mixer, the layout file's mixers and the ALSA mixers
// are all described this way.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/mixer/mixer_api.hpp"

namespace zorbel::mixerapi {

// The values of one control: `channels` value channels of `items` values each (1 for a control
// without multiple items). Storage grows only with what was given: values never set read 0,
// and a value set for every channel at once is kept once.
class ControlValues {
public:
    ControlValues() = default;
    ControlValues(uint64_t channels, uint64_t items) : channels_(channels), items_(items ? items : 1) {}

    uint64_t channels() const { return channels_; }
    uint64_t items() const { return items_; }
    int32_t at(uint64_t channel, uint64_t item) const;
    // channels() × items() values, the first channel's items first.
    void setEach(std::span<const int32_t> values);
    // items() values that every channel takes.
    void setEvery(std::span<const int32_t> items);

private:
    uint64_t channels_ = 0;
    uint64_t items_ = 1;
    std::vector<int32_t> each_;    // every channel's values, or empty
    std::vector<int32_t> common_;  // the values of every channel, or empty (zeros)
};

struct ControlModel {
    MIXERCONTROLA record;
    std::vector<MIXERCONTROLDETAILS_LISTTEXTA> itemTexts;  // empty, or one per item
    ControlValues values;
};

struct LineModel {
    MIXERLINEA record;  // counts, indexes and the source flag are filled in when answered
    std::vector<ControlModel> controls;
    std::vector<LineModel> sources;  // of a destination
};

struct MixerModel {
    MIXERCAPSA caps;  // cDestinations is filled in when answered
    std::vector<LineModel> destinations;
};

// Value channels of a control on a line with `lineChannels` channels.
inline uint64_t valueChannelsOf(const MIXERCONTROLA& control, uint32_t lineChannels) {
    return (control.fdwControl & MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : lineChannels;
}

// Stores UTF-8 text into a fixed ANSI field: Windows-1252 ("?" for what it lacks), cut to the
// field less one byte, NUL-terminated and NUL-padded.
void setFieldText(std::span<char> field, std::string_view utf8);

// Gives every control its value storage from its line's channels and its item count.
void sizeValues(MixerModel& model);

}  // namespace zorbel::mixerapi
