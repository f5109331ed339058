#pragma once
// Plays a parsed song on a MidiSynth, frame by frame: each event is sent to the synthesizer
// when rendering reaches its frame (FluidSynth applies it within its 64-frame block), so
// positions and seeks are exact in frames. Single-threaded; the sequencer locks around it.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/midi/midi_file.hpp"
#include "platform/midi/midi_synth.hpp"

namespace zorbel::midi {

class MidiRenderer {
public:
    // Raises like MidiSynth when no synthesizer can be made.
    MidiRenderer(std::shared_ptr<const MidiSong> song, int sampleRate);

    // Renders up to `frames` frames, stopping at the stop frame; returns how many it rendered.
    size_t render(int16_t* stereo, size_t frames);

    // Jumps to `frame` (clamped to the song): the sound stops, and the programs, controllers and
    // pitch bends the song set before that frame are set again, notes excepted.
    void seek(uint64_t frame);
    // Rendering ends at this frame (clamped to the song's end).
    void setStopFrame(uint64_t frame);
    void silence() { synth_.silence(); }

    uint64_t position() const { return position_; }
    uint64_t stopFrame() const { return stopFrame_; }
    uint64_t lengthFrames() const { return lengthFrames_; }
    bool atStop() const { return position_ >= stopFrame_; }

    uint64_t framesOf(uint64_t micros) const;
    uint64_t millisOf(uint64_t frames) const;
    int sampleRate() const { return sampleRate_; }

private:
    void sendDueEvents();
    uint64_t nextEventFrame() const;

    std::shared_ptr<const MidiSong> song_;
    int sampleRate_;
    MidiSynth synth_;
    uint64_t lengthFrames_;
    uint64_t stopFrame_;
    uint64_t position_ = 0;
    size_t nextEvent_ = 0;
};

}  // namespace zorbel::midi
