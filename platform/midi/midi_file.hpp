#pragma once
// Standard MIDI files (formats 0 and 1) read into one time-ordered list of channel messages with
// their times in microseconds, the tempo map already applied. The reader checks every read
// against the size: a file that is not a standard MIDI file, is cut short, or claims more than it
// holds raises zorbel::Error 321 ("Invalid file format: ...") naming what is wrong.
//
// Accepted leniently: unknown chunks (skipped), header chunks longer than six bytes, data bytes
// with the top bit set (masked), tempo events of 0 (ignored: the tempo stays), a track without
// an end-of-track event (ends with the chunk), running status across meta and system-exclusive
// events. Refused: format 2, no tracks, fewer tracks than the header names, running status
// before any status byte, status bytes 0xF1..0xFE inside a track, songs longer than
// kMaxSongMillis.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zorbel::midi {

// The classic run-time error number for a file of the wrong format.
inline constexpr int32_t kInvalidFileFormat = 321;
// Positions are 32-bit milliseconds: a song may last at most this long.
inline constexpr uint64_t kMaxSongMillis = 0x7FFFFFFF;
// Files larger than this are refused before they are read.
inline constexpr uint64_t kMaxFileBytes = 16ull << 20;

// A channel message: note on/off, key and channel pressure, controller, program, pitch bend.
struct MidiEvent {
    uint64_t micros = 0;  // from the start of the song
    uint8_t status = 0;   // 0x80..0xEF
    uint8_t data1 = 0;
    uint8_t data2 = 0;  // 0 for one-byte messages

    int channel() const { return status & 0x0F; }
    int kind() const { return status & 0xF0; }
};

struct TempoChange {
    uint64_t tick = 0;
    uint32_t microsPerQuarter = 500000;
};

struct MidiSong {
    int format = 0;
    int tracks = 0;
    uint16_t division = 0;            // the header's word: ticks per quarter, or SMPTE frames and ticks
    std::vector<MidiEvent> events;    // ordered by time; at one time, in track order
    std::vector<TempoChange> tempos;  // ordered by tick
    uint64_t lengthMicros = 0;        // the last end of track (or event) of any track

    uint32_t lengthMillis() const { return static_cast<uint32_t>(lengthMicros / 1000); }
};

MidiSong parseMidiFile(std::span<const uint8_t> bytes);
// Reads and parses the file; a missing file raises the file error (53 and its kin).
MidiSong readMidiFile(const std::string& path);

}  // namespace zorbel::midi
