#pragma once
// One FluidSynth synthesizer with the General MIDI SoundFont loaded, at a given sample rate:
// takes channel messages and writes interleaved 16-bit stereo. Not safe to share between
// threads without a lock of the caller's (FluidSynth's own locking is switched off).
//
// Construction raises zorbel::Error 68 (device unavailable) when no SoundFont is found or the
// synthesizer cannot be made.

#include <cstddef>
#include <cstdint>

#include "platform/midi/fluid_handles.hpp"
#include "platform/midi/midi_file.hpp"

namespace zorbel::midi {

class MidiSynth {
public:
    explicit MidiSynth(int sampleRate);

    void send(const MidiEvent& event);
    // Writes `frames` frames of the sound now playing.
    void write(int16_t* stereo, size_t frames);
    // Every note stops at once (no release).
    void silence();
    // Silence and back to the start-up state: programs, controllers, pitch bend.
    void reset();

private:
    FluidSettingsPtr settings_;
    FluidSynthPtr synth_;
};

}  // namespace zorbel::midi
