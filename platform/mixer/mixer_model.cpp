/*
 * Holds control values sparsely and sizes them from the model: a fresh ControlValues reads 0
 * everywhere until setEach or setEvery fills it, and text fields are stored after Windows-1252
 * conversion.
 */
#include "platform/mixer/mixer_model.hpp"

#include <algorithm>
#include <cstring>

#include "frame/text.hpp"

namespace zorbel::mixerapi {

int32_t ControlValues::at(uint64_t channel, uint64_t item) const {
    if (channel >= channels_ || item >= items_) return 0;
    // Per-channel values are laid out channel by channel: with 3 items, channel 1 item 2 is index
    // 5.
    if (!each_.empty()) return each_[channel * items_ + item];
    return common_.empty() ? 0 : common_[item];
}

void ControlValues::setEach(std::span<const int32_t> values) {
    each_.assign(values.begin(), values.end());
    common_.clear();
}

void ControlValues::setEvery(std::span<const int32_t> items) {
    common_.assign(items.begin(), items.end());
    each_.clear();
}

void setFieldText(std::span<char> field, std::string_view utf8) {
    if (field.empty()) return;
    const std::string bytes = text::toWindows1252(utf8);
    std::fill(field.begin(), field.end(), '\0');
    // At most size minus one bytes are copied, so a 16-byte field keeps 15 and its last byte stays
    // NUL.
    std::memcpy(field.data(), bytes.data(), std::min(bytes.size(), field.size() - 1));
}

namespace {

void sizeLineValues(LineModel& line) {
    for (ControlModel& control : line.controls) {
        control.values = ControlValues(valueChannelsOf(control.record, line.record.cChannels),
                                       control.record.cMultipleItems);
    }
    for (LineModel& source : line.sources) sizeLineValues(source);
}

}  // namespace

void sizeValues(MixerModel& model) {
    for (LineModel& destination : model.destinations) sizeLineValues(destination);
}

}  // namespace zorbel::mixerapi
