// The MIDI file reader on arbitrary bytes. A file it accepts must hold what the reader
// promises: events ordered by time, none after the song's end, channel messages only, data
// bytes below 128, and a length a 32-bit millisecond position can hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "frame/error.hpp"
#include "platform/midi/midi_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zorbel::midi::MidiSong song;
    try {
        song = zorbel::midi::parseMidiFile(std::span<const uint8_t>(data, size));
    } catch (const zorbel::Error& e) {
        if (e.number() != zorbel::midi::kInvalidFileFormat) std::abort();
        return 0;
    }
    if (song.lengthMicros > zorbel::midi::kMaxSongMillis * 1000) std::abort();
    uint64_t previous = 0;
    for (const zorbel::midi::MidiEvent& e : song.events) {
        if (e.micros < previous || e.micros > song.lengthMicros) std::abort();
        if (e.status < 0x80 || e.status > 0xEF || e.data1 > 0x7F || e.data2 > 0x7F) std::abort();
        previous = e.micros;
    }
    return 0;
}
