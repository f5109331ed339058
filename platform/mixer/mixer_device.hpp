#pragma once
// One mixer device behind the mixer service: its model (shape and values), lines and controls
// found by identifier, and the hooks by which a device keeps its values somewhere else too
// (the software mixer in the registry and the audio engine, an ALSA mixer in the sound card).

#include <optional>
#include <unordered_map>

#include "platform/mixer/mixer_model.hpp"

namespace zorbel::mixerapi {

class MixerDevice {
public:
    explicit MixerDevice(MixerModel model);
    virtual ~MixerDevice() = default;
    MixerDevice(const MixerDevice&) = delete;
    MixerDevice& operator=(const MixerDevice&) = delete;

    const MixerModel& model() const { return model_; }

    // Where a line sits: destination index, and the source index for a source line.
    struct LinePlace {
        const LineModel* line = nullptr;
        uint32_t destination = 0;
        std::optional<uint32_t> source;
    };
    std::optional<LinePlace> lineById(uint32_t lineId) const;
    // The first line with this component type, destinations first.
    std::optional<LinePlace> lineByComponentType(uint32_t componentType) const;

    struct ControlPlace {
        ControlModel* control = nullptr;
        const LineModel* line = nullptr;
    };
    std::optional<ControlPlace> controlById(uint32_t controlId);

    // Before the service reads a control's values: a device that keeps them elsewhere fetches
    // them into the model here.
    virtual void refresh(ControlModel&) {}
    // After the service stored new values in the model.
    virtual void changed(ControlModel&) {}

protected:
    MixerModel& mutableModel() { return model_; }

private:
    void indexLine(LineModel& line, uint32_t destination, std::optional<uint32_t> source);

    MixerModel model_;
    std::unordered_map<uint32_t, LinePlace> lines_;
    std::unordered_map<uint32_t, ControlPlace> controls_;
};

// A device whose values live in its model only (the layout file's mixers).
class StoredMixer final : public MixerDevice {
public:
    using MixerDevice::MixerDevice;
};

}  // namespace zorbel::mixerapi
