#pragma once
// The "waveaudio" device: a sound file played through the audio engine on the "Wave" line,
// positions in milliseconds.

#include <memory>
#include <string>

#include "platform/mci/device.hpp"

namespace zorbel::mci {

// 275 for a missing file, 296 for one that is not a playable sound file.
std::unique_ptr<Device> openWaveDevice(const std::string& path, ErrorNumber& error);

}  // namespace zorbel::mci
