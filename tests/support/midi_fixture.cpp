/*
 * Builds Standard MIDI File bytes in memory. MidiTrack appends each event behind its delta time,
 * written as a variable-length quantity. makeMidiFile wraps the tracks in an MThd header and one
 * MTrk chunk each, with big-endian lengths. writeMidiFile saves the bytes, and makeBusySong chains
 * builder calls into a four-track song. Events appear in call order, and only end() appends the
 * end-of-track meta event.
 */
#include "tests/support/midi_fixture.hpp"

#include <fstream>

namespace zorbel::testing {
namespace {

// Most significant byte first, as MIDI chunk fields are stored.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

// Splits ticks into 7-bit groups, least significant first, then writes them back to front with the
// high bit set on all but the last. For example, 240 gives 0x81 0x70. Five groups cover 35 bits,
// which is enough for any uint32_t.
void MidiTrack::delta(uint32_t ticks) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = ticks & 0x7F;
        ticks >>= 7;
    } while (ticks != 0);
    while (n-- > 0) bytes_.push_back(static_cast<uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

MidiTrack& MidiTrack::event(uint32_t ticks, std::initializer_list<uint8_t> bytes) {
    delta(ticks);
    bytes_.insert(bytes_.end(), bytes);
    return *this;
}

MidiTrack& MidiTrack::tempo(uint32_t ticks, uint32_t micros) {
    // Meta event 0x51 with a three-byte big-endian tempo; only the low 24 bits of micros are kept.
    return event(ticks, {0xFF, 0x51, 0x03, static_cast<uint8_t>(micros >> 16), static_cast<uint8_t>(micros >> 8),
                         static_cast<uint8_t>(micros)});
}

MidiTrack& MidiTrack::program(uint32_t ticks, int channel, int program) {
    // The channel goes into the low nibble of the status byte.
    return event(ticks, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program)});
}

MidiTrack& MidiTrack::noteOn(uint32_t ticks, int channel, int key, int velocity) {
    return event(ticks,
                 {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)});
}

MidiTrack& MidiTrack::noteOff(uint32_t ticks, int channel, int key) {
    // The release velocity is always 0x40.
    return event(ticks, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0x40});
}

MidiTrack& MidiTrack::end(uint32_t ticks) { return event(ticks, {0xFF, 0x2F, 0x00}); }

std::vector<uint8_t> makeMidiFile(int format, uint16_t division, const std::vector<MidiTrack>& tracks,
                                  int declaredTracks) {
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    put32(out, 6);
    put16(out, static_cast<uint16_t>(format));
    // A negative declaredTracks means the real count. Any other value lets a test write a header
    // that disagrees with its chunks.
    put16(out, static_cast<uint16_t>(declaredTracks >= 0 ? declaredTracks : static_cast<int>(tracks.size())));
    put16(out, division);
    for (const MidiTrack& track : tracks) {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        put32(out, static_cast<uint32_t>(track.bytes().size()));
        out.insert(out.end(), track.bytes().begin(), track.bytes().end());
    }
    return out;
}

std::string writeMidiFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

std::vector<uint8_t> makeBusySong(int seconds) {
    constexpr uint32_t kEighth = 240;
    const int eighths = seconds * 4;  // 120 beats a minute: four eighths a second
    MidiTrack tempo, piano, bass, drums;
    // 500000 microseconds a quarter is 120 beats a minute. The end event's delta is the whole
    // song, so the tempo track lasts as long as the note tracks.
    tempo.tempo(0, 500000).end(static_cast<uint32_t>(eighths) * kEighth);
    piano.program(0, 0, 0);
    bass.program(0, 1, 33);
    static constexpr int kChords[4][3] = {{60, 64, 67}, {57, 60, 64}, {65, 69, 72}, {67, 71, 74}};
    for (int i = 0; i < eighths; ++i) {
        // The chord changes every eight eighths and cycles through the four chords.
        const auto& chord = kChords[(i / 8) % 4];
        for (int k = 0; k < 3; ++k) piano.noteOn(0, 0, chord[k], 80);
        // All three notes end one eighth later with zero deltas between them, so the next eighth's
        // notes start at the same tick.
        piano.noteOff(kEighth, 0, chord[0]).noteOff(0, 0, chord[1]).noteOff(0, 0, chord[2]);
        bass.noteOn(0, 1, chord[0] - 24, 100).noteOff(kEighth, 1, chord[0] - 24);
        // Channel index 9 is the General MIDI percussion channel; key 36 plays on even eighths and
        // key 42 on odd ones.
        drums.noteOn(0, 9, i % 2 ? 42 : 36, 110).noteOff(kEighth, 9, i % 2 ? 42 : 36);
    }
    piano.end();
    bass.end();
    drums.end();
    // At a division of 480 ticks a quarter, kEighth's 240 ticks is one eighth.
    return makeMidiFile(1, 480, {tempo, piano, bass, drums});
}

}  // namespace zorbel::testing
