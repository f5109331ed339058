#pragma once
// The simple sound routine that SoundBuffer's PlaySound uses for the wave-playing driver: the
// tools object's PlaySound(File, InBackground, PlayLoop). The library installs it when it is
// built, so that this layer needs no reference to the tools.

#include <functional>
#include <string>

namespace zorbel::playback {

using SimpleSoundRoutine = std::function<void(const std::string& file, bool background, bool loop)>;

void setSimpleSoundRoutine(SimpleSoundRoutine routine);
// Plays through the installed routine; nothing when none is installed.
void playSimpleSound(const std::string& file, bool background, bool loop);

}  // namespace zorbel::playback
