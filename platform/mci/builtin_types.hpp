#pragma once
// The device types of the process's interpreter, in the order "sysinfo all" lists them:
// "cdaudio", "sequencer", "waveaudio", "mpegvideo".

#include <vector>

#include "platform/mci/device.hpp"

namespace zorbel::mci {

std::vector<DeviceType> builtInDeviceTypes();

}  // namespace zorbel::mci
