#pragma once
// The "sequencer" device: a standard MIDI file rendered by FluidSynth with a General MIDI
// SoundFont through the audio engine on the "Synth" line, positions in milliseconds.

#include <memory>
#include <string>

#include "platform/mci/device.hpp"

namespace zorbel::mci {

// 275 for a missing file, 296 for one that is not a standard MIDI file of format 0 or 1, 266
// when no synthesizer or SoundFont is available.
std::unique_ptr<Device> openSequencerDevice(const std::string& path, ErrorNumber& error);

}  // namespace zorbel::mci
