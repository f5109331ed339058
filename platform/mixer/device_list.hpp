#pragma once
// The mixers after the software mixer: those of the layout file named by ZORBEL_MIXER_LAYOUT,
// or, when it names none, the machine's ALSA mixers.

#include <memory>
#include <string>
#include <vector>

#include "platform/mixer/mixer_device.hpp"

namespace zorbel::mixerapi {

inline constexpr const char* kLayoutVariable = "ZORBEL_MIXER_LAYOUT";

// The mixers for this value of the variable (empty: the ALSA mixers). A layout file that cannot
// be read or is malformed gives no mixers and one line on standard error.
std::vector<std::shared_ptr<MixerDevice>> mixersFor(const std::string& layoutVariable);

// The machine's ALSA mixers (alsa_devices.cpp).
std::vector<std::shared_ptr<MixerDevice>> alsaMixers();

}  // namespace zorbel::mixerapi
