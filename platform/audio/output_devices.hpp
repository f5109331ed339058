#pragma once
// The engine's output devices with the identifiers that name them: braced GUID texts made from
// the device's description, so that the same device keeps its identifier. With a sound device
// these are the devices OpenAL Soft lists; with WAV output the file, with no output "none". The
// engine plays on the one device it opened; an identifier of the list, the classic default
// playback identifier or the empty text all mean that device.

#include <string>
#include <vector>

namespace zorbel::audio {

struct OutputDevice {
    std::string id;           // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    std::string description;  // what the engine calls it
};

// The classic identifier of the default playback device.
inline constexpr const char* kDefaultPlaybackId = "{DEF00000-9C6D-47ED-AAF1-4DDA8F2B5C03}";

std::vector<OutputDevice> outputDevices();

// True when the identifier is empty, the default playback identifier or one of outputDevices()
// (compared without letter case).
bool namesOutputDevice(const std::string& id);

}  // namespace zorbel::audio
