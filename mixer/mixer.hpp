#pragma once
// Mixer: one mixer device's capabilities, its destinations, and a mixer handle for the host.

#include <string>

#include "frame/object.hpp"
#include "platform/mixer/mixer_api.hpp"

namespace zorbel::mixer {

class MixerDestinations;

class Mixer final : public Dispatchable<Mixer> {
public:
    static const ClassInfo& typeInfo();

    int32_t Index = 0;  // the device identifier, 0-based

    void Refresh();
    Ref<MixerDestinations> Destinations();
    int32_t OpenMixer();
    void CloseMixer(int32_t hMixer);
    int32_t ManufacturerID() const;
    int32_t ProductID() const;
    std::string DriverVersion() const;
    std::string ProductName() const;
    int32_t SupportFlags() const;
    int32_t DestinationsCount() const;

private:
    mixerapi::MIXERCAPSA caps_;
};

}  // namespace zorbel::mixer
