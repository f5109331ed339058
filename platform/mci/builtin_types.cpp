#include "platform/mci/builtin_types.hpp"

#include "platform/mci/cd_device.hpp"
#include "platform/mci/errors.hpp"
#include "platform/mci/media_device.hpp"
#include "platform/mci/wave_device.hpp"

namespace zorbel::mci {

namespace {

// A type whose driver this build does not have.
std::unique_ptr<Device> noDriver(const std::string&, ErrorNumber& error) {
    error = kErrCannotLoadDriver;
    return nullptr;
}

}  // namespace

std::vector<DeviceType> builtInDeviceTypes() {
    return {
        {"cdaudio", "Zorbel CD Audio", false, openCdDevice},
        {"sequencer", "Zorbel MIDI Sequencer", true, noDriver},
        {"waveaudio", "Zorbel Wave Audio", true, openWaveDevice},
        {"mpegvideo", "Zorbel Media Player", true, openMediaDevice},
    };
}

}  // namespace zorbel::mci
