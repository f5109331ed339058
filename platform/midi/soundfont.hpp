#pragma once
// The General MIDI SoundFont the sequencer renders with: the file ZORBEL_SOUNDFONT names when
// it is set, else the system's default GM SoundFont (Debian's alternative default-GM.sf2, then
// the FluidR3 and TimGM6mb files the Debian packages install).

#include <string>

namespace zorbel::midi {

// The path of the SoundFont to load; "" when none is found (or ZORBEL_SOUNDFONT names a file
// that does not exist).
std::string soundFontPath();

}  // namespace zorbel::midi
