#pragma once
// The platform's simple sound player: one sound file at a time through the audio engine (on
// the "Wave" line). A new call stops the sound before it, whichever thread started it. Without
// kSoundAsync the call returns when the sound has ended (or another call stopped it); a loop
// needs kSoundAsync and runs until the next call, and without it the sound plays once.

#include <cstdint>
#include <string>

namespace zorbel::mci {

inline constexpr uint32_t kSoundSync = 0;
inline constexpr uint32_t kSoundAsync = 1;
inline constexpr uint32_t kSoundLoop = 8;

// False when the file is missing or cannot be played as sound (the sound before is stopped
// either way).
bool playSimpleSound(const std::string& path, uint32_t flags);
// Stops the current sound, if any.
void stopSimpleSound();

}  // namespace zorbel::mci
