#pragma once
// What MixerDestination and MixerLine share: the line record of the mixer service and the
// getters that read it.

#include <string>

#include "frame/object.hpp"
#include "mixer/record_text.hpp"
#include "platform/mixer/mixer_api.hpp"

namespace zorbel::mixer {

template <class Derived>
class LineObject : public Dispatchable<Derived> {
public:
    int32_t LineID() const { return raw(record_.dwLineID); }
    int32_t LineFlags() const { return raw(record_.fdwLine); }
    int32_t UserData() const { return raw(record_.dwUser); }
    int32_t ComponentType() const { return raw(record_.dwComponentType); }
    int32_t Channels() const { return raw(record_.cChannels); }
    int32_t LinesCount() const { return raw(record_.cConnections); }
    int32_t ControlsCount() const { return raw(record_.cControls); }
    std::string ShortName() const { return fieldText(record_.szShortName); }
    std::string Name() const { return fieldText(record_.szName); }
    int32_t MediaType() const { return raw(record_.Target.dwType); }
    int32_t MediaDeviceID() const { return raw(record_.Target.dwDeviceID); }
    int32_t MediaManufacturerID() const { return widened(record_.Target.wMid); }
    int32_t MediaProductID() const { return widened(record_.Target.wPid); }
    std::string MediaDriverVersion() const { return std::to_string(raw(record_.Target.vDriverVersion)); }
    std::string MediaProductName() const { return fieldText(record_.Target.szPname); }

protected:
    // Asks the service for the line into the stored record; the result code is not examined.
    void readLine(int32_t hMixer, int32_t destination, int32_t source, uint32_t flags) {
        if (hMixer == 0) return;
        record_.cbStruct = sizeof(mixerapi::MIXERLINEA);
        record_.dwDestination = static_cast<uint32_t>(destination);
        record_.dwSource = static_cast<uint32_t>(source);
        mixerapi::mixerGetLineInfoA(static_cast<mixerapi::HMIXER>(hMixer), &record_, flags);
    }

    mixerapi::MIXERLINEA record_;
};

}  // namespace zorbel::mixer
