/*
 * Indexes a mixer model by line and control identifier once, at construction, so identifier
 * queries are map lookups while position and component-type queries walk the model. The maps hold
 * pointers into model_'s vectors, so they stay right only while those vectors are not resized;
 * derived devices reach the model through mutableModel.
 */
#include "platform/mixer/mixer_device.hpp"

namespace zorbel::mixerapi {

MixerDevice::MixerDevice(MixerModel model) : model_(std::move(model)) {
    for (uint32_t d = 0; d < model_.destinations.size(); ++d) {
        LineModel& destination = model_.destinations[d];
        // A destination gets no source index; each of its sources gets its position, which
        // answerLine later reports as dwSource.
        indexLine(destination, d, std::nullopt);
        for (uint32_t s = 0; s < destination.sources.size(); ++s) indexLine(destination.sources[s], d, s);
    }
}

void MixerDevice::indexLine(LineModel& line, uint32_t destination, std::optional<uint32_t> source) {
    // The first of two equal identifiers wins; the layout reader refuses such files anyway.
    lines_.emplace(line.record.dwLineID, LinePlace{&line, destination, source});
    for (ControlModel& control : line.controls) controls_.emplace(control.record.dwControlID, ControlPlace{&control, &line});
}

std::optional<MixerDevice::LinePlace> MixerDevice::lineById(uint32_t lineId) const {
    auto it = lines_.find(lineId);
    if (it == lines_.end()) return std::nullopt;
    return it->second;
}

// Two passes: a destination with the type wins over every source line, even a source of an earlier
// destination.
std::optional<MixerDevice::LinePlace> MixerDevice::lineByComponentType(uint32_t componentType) const {
    for (uint32_t d = 0; d < model_.destinations.size(); ++d) {
        const LineModel& destination = model_.destinations[d];
        if (destination.record.dwComponentType == componentType) return LinePlace{&destination, d, std::nullopt};
    }
    for (uint32_t d = 0; d < model_.destinations.size(); ++d) {
        const LineModel& destination = model_.destinations[d];
        for (uint32_t s = 0; s < destination.sources.size(); ++s) {
            if (destination.sources[s].record.dwComponentType == componentType)
                return LinePlace{&destination.sources[s], d, s};
        }
    }
    return std::nullopt;
}

std::optional<MixerDevice::ControlPlace> MixerDevice::controlById(uint32_t controlId) {
    auto it = controls_.find(controlId);
    if (it == controls_.end()) return std::nullopt;
    return it->second;
}

}  // namespace zorbel::mixerapi
