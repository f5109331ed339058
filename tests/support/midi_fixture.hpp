#pragma once
// Standard MIDI files written in code for the MIDI tests, the fuzz seeds and the benchmark:
// a track builder that appends events with their delta times, and the file around the tracks.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace zorbel::testing {

class MidiTrack {
public:
    // Any event bytes after a delta time (status byte included, or left out for running status).
    MidiTrack& event(uint32_t delta, std::initializer_list<uint8_t> bytes);
    MidiTrack& tempo(uint32_t delta, uint32_t microsPerQuarter);
    MidiTrack& program(uint32_t delta, int channel, int program);
    MidiTrack& noteOn(uint32_t delta, int channel, int key, int velocity = 100);
    MidiTrack& noteOff(uint32_t delta, int channel, int key);
    MidiTrack& end(uint32_t delta = 0);

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void delta(uint32_t ticks);
    std::vector<uint8_t> bytes_;
};

// The header chunk (with `declaredTracks`, or the number of tracks given) and one MTrk chunk a
// track.
std::vector<uint8_t> makeMidiFile(int format, uint16_t division, const std::vector<MidiTrack>& tracks,
                                  int declaredTracks = -1);
std::string writeMidiFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

// A format 1 song of `seconds` at 120 beats a minute (480 ticks a quarter): a tempo track, and
// piano chords, a bass line and drums on three tracks, a note every eighth.
std::vector<uint8_t> makeBusySong(int seconds);

}  // namespace zorbel::testing
