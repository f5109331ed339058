/*
 * Keeps a single routine in a function-local static; installing replaces it, and playSimpleSound
 * forwards its three arguments only while one is installed.
 */
#include "playback/simple_sound.hpp"

namespace zorbel::playback {

namespace {

SimpleSoundRoutine& installed() {
    static SimpleSoundRoutine routine;
    return routine;
}

}  // namespace

void setSimpleSoundRoutine(SimpleSoundRoutine routine) { installed() = std::move(routine); }

void playSimpleSound(const std::string& file, bool background, bool loop) {
    if (installed()) installed()(file, background, loop);
}

}  // namespace zorbel::playback
