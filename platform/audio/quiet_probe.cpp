/*
 * Mutes ALSA's error output while a probe lives, and sets OpenAL Soft's log level once per
 * process.
 */
#include "platform/audio/quiet_probe.hpp"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <mutex>

namespace zorbel::audio {

namespace {

void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

QuietProbe::QuietProbe() {
    static std::once_flag logLevelSet;
    // An overwrite flag of 0 keeps a level the user already set.
    std::call_once(logLevelSet, [] { setenv("ALSOFT_LOGLEVEL", "0", 0); });
    snd_lib_error_set_handler(dropAlsaError);
}

QuietProbe::~QuietProbe() { snd_lib_error_set_handler(nullptr); }

}  // namespace zorbel::audio
