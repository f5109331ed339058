/*
 * Builds the four built-in device types afresh on each call, each with its product text and open
 * function. Only "cdaudio" treats its element as an optional drive rather than a needed file.
 */
#include "platform/mci/builtin_types.hpp"

#include "platform/mci/cd_device.hpp"
#include "platform/mci/media_device.hpp"
#include "platform/mci/sequencer_device.hpp"
#include "platform/mci/wave_device.hpp"

namespace zorbel::mci {

std::vector<DeviceType> builtInDeviceTypes() {
    return {
        {"cdaudio", "Zorbel CD Audio", false, openCdDevice},
        {"sequencer", "Zorbel MIDI Sequencer", true, openSequencerDevice},
        {"waveaudio", "Zorbel Wave Audio", true, openWaveDevice},
        {"mpegvideo", "Zorbel Media Player", true, openMediaDevice},
    };
}

}  // namespace zorbel::mci
