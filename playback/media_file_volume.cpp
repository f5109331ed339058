// MediaFile: the master volume of the control mixer and the fades. The fades run for Duration
// seconds on the monotonic clock, set the volume once per round and pump the queue in between
// (waiting a little for messages, so a fade does not spin the processor); at their end the
// volume they found is set again.

#include <chrono>

#include "playback/master_volume.hpp"
#include "playback/media_file.hpp"
#include "platform/window/pump.hpp"

namespace zorbel::playback {
namespace {

using Clock = std::chrono::steady_clock;

// How long one round of a fade waits for messages at most.
constexpr auto kFadeRound = std::chrono::milliseconds(5);

void pumpRound() {
    window::runUntil([] { return false; }, kFadeRound);
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int32_t scaled(int32_t volume, double factor) { return Variant(volume * factor).toLong(); }

}  // namespace

void MediaFile::SetControlMixer(int32_t mixerIndex) { controlMixer_ = selectMixer(mixerIndex); }

int32_t MediaFile::GlobalVolume() {
    if (!controlMixer_) return 0;
    return MasterVolume(*controlMixer_).get();
}

void MediaFile::setGlobalVolume(int32_t value) {
    if (controlMixer_) MasterVolume(*controlMixer_).set(value);
}

void MediaFile::FadeOut(int32_t duration) {
    if (duration == 0) return;
    const Ref<MediaFile> keepAlive(this);
    const Ref<mixer::Mixer> mixer = controlMixer_;  // the mixer the fade started on
    const MasterVolume master(*mixer);
    const double total = duration;
    const int32_t saved = master.get();
    const Clock::time_point start = Clock::now();
    for (double elapsed = secondsSince(start); elapsed < total; elapsed = secondsSince(start)) {
        const double ratio = elapsed / total;
        if (ratio > 0 && ratio < 1) master.set(scaled(saved, 1 - ratio));
        pumpRound();
    }
    StopPlay();
    window::pumpOnce();
    master.set(saved);
}

void MediaFile::FadeIn(int32_t duration) {
    if (duration == 0) return;
    const Ref<MediaFile> keepAlive(this);
    const Ref<mixer::Mixer> mixer = controlMixer_;
    const MasterVolume master(*mixer);
    const double total = duration;
    const int32_t saved = master.get();
    master.set(0);
    try {
        Play();
    } catch (const Error&) {
        master.set(saved);  // a file that cannot play must not leave the machine silent
        throw;
    }
    const Clock::time_point start = Clock::now();
    for (double elapsed = secondsSince(start); elapsed < total; elapsed = secondsSince(start)) {
        const double ratio = elapsed / total;
        if (ratio > 0 && ratio < 1) master.set(scaled(saved, ratio));
        pumpRound();
    }
    master.set(saved);
}

}  // namespace zorbel::playback
