/*
 * Parses a standard MIDI file into a MidiSong. readHeader checks the MThd chunk. readTracks runs a
 * TrackReader over each MTrk chunk, collecting channel events and tempo changes at absolute ticks
 * into one ParsedTracks. parseMidiFile then turns ticks into microseconds with a TempoMap. Other
 * meta events and system-exclusive data are skipped. Malformed or short input ends in the
 * invalid-file-format error.
 */
#include "platform/midi/midi_file.hpp"

#include <algorithm>
#include <string_view>

#include "frame/error.hpp"
#include "platform/midi/midi_bytes.hpp"
#include "platform/midi/tempo_map.hpp"
#include "platform/os/whole_file.hpp"

namespace zorbel::midi {
namespace {

constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kSysExEscape = 0xF7;

// An event as the track holds it, before the tempo map gives it a time.
struct TickedEvent {
    uint64_t tick;
    uint8_t status, data1, data2;
};

struct ParsedTracks {
    std::vector<TickedEvent> events;
    std::vector<TempoChange> tempos;
    uint64_t endTick = 0;
};

bool chunkIs(std::span<const uint8_t> id, std::string_view name) {
    return std::equal(id.begin(), id.end(), name.begin(), name.end());
}

// Program change and channel pressure carry one data byte; the other channel messages carry two.
int dataBytesOf(uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

class TrackReader {
public:
    TrackReader(std::span<const uint8_t> chunk, int number, ParsedTracks& out)
        : bytes_(chunk, "track " + std::to_string(number)), out_(out) {}

    void read() {
        while (!bytes_.atEnd()) {
            // Delta times add up to the absolute tick. The last tick reached, whether or not
            // end-of-track was met, competes for the song's end.
            tick_ += bytes_.vlq();
            if (!readEvent()) break;  // end of track
        }
        out_.endTick = std::max(out_.endTick, tick_);
    }

private:
    // False at the end of the track.
    bool readEvent() {
        // Peeked, not taken: a byte with a clear top bit is data that reuses the last channel
        // status. For example, 90 3C 40 followed by 3E 40 gives a second note-on with status 0x90.
        uint8_t status = bytes_.peek();
        if (status & 0x80)
            bytes_.u8();
        else if (running_ == 0)
            bytes_.fail("running status before any status byte");
        else
            status = running_;
        // Only channel messages set running_, so meta and system-exclusive events leave it
        // unchanged.
        if (status < 0xF0) return readChannelMessage(status);
        if (status == kMetaEvent) return readMeta();
        if (status == kSysEx || status == kSysExEscape) {
            bytes_.skip(bytes_.vlq());
            return true;
        }
        bytes_.fail("unexpected status byte " + std::to_string(status));
    }

    bool readChannelMessage(uint8_t status) {
        running_ = status;
        // Data bytes are masked to seven bits.
        TickedEvent event{tick_, status, static_cast<uint8_t>(bytes_.u8() & 0x7F), 0};
        if (dataBytesOf(status) == 2) event.data2 = bytes_.u8() & 0x7F;
        out_.events.push_back(event);
        return true;
    }

    bool readMeta() {
        const uint8_t type = bytes_.u8();
        const auto data = bytes_.take(bytes_.vlq());
        if (type == kMetaEndOfTrack) return false;
        if (type == kMetaTempo && data.size() >= 3) {
            // Three big-endian bytes. For example, 07 A1 20 gives 500000. A zero tempo, or data
            // shorter than three bytes, is ignored.
            const uint32_t tempo = static_cast<uint32_t>(data[0]) << 16 | data[1] << 8 | data[2];
            if (tempo != 0) out_.tempos.push_back({tick_, tempo});
        }
        return true;
    }

    MidiBytes bytes_;
    ParsedTracks& out_;
    uint64_t tick_ = 0;
    uint8_t running_ = 0;
};

struct Header {
    int format;
    int tracks;
    uint16_t division;
};

Header readHeader(MidiBytes& file) {
    // At least eight bytes are required: the four-byte id and the length.
    if (file.remaining() < 8 || !chunkIs(file.take(4), "MThd")) invalidMidi("not a standard MIDI file");
    const uint32_t length = file.u32();
    if (length < 6) invalidMidi("header chunk too short");
    // The whole declared length is taken, so header bytes beyond the six read here are skipped.
    MidiBytes header(file.take(length), "header");
    // A braced list evaluates left to right, so format, track count and division are read in file
    // order.
    Header h{header.u16(), header.u16(), header.u16()};
    // Format 2 and above are rejected.
    if (h.format > 1) invalidMidi("format " + std::to_string(h.format) + " is not played");
    if (h.tracks == 0) invalidMidi("no tracks");
    if (!validDivision(h.division)) invalidMidi("bad time division");
    return h;
}

// The tracks' events merged by tick; at one tick, the earlier track first.
ParsedTracks readTracks(MidiBytes& file, int tracks) {
    ParsedTracks parsed;
    int found = 0;
    while (found < tracks) {
        if (file.atEnd())
            invalidMidi("the file holds " + std::to_string(found) + " of " + std::to_string(tracks) + " tracks");
        const auto id = file.take(4);
        // A declared length past the end of the file throws inside take().
        const auto chunk = file.take(file.u32());
        // Foreign chunks are not counted. Chunks after the header's track count are never read.
        if (!chunkIs(id, "MTrk")) continue;  // a chunk of some other kind
        TrackReader(chunk, ++found, parsed).read();
    }
    // One sort for all tracks (merging track by track would take quadratic time on files of
    // many short tracks); stable, so the tracks' order holds at one tick.
    std::stable_sort(parsed.events.begin(), parsed.events.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
    // Tempo changes from several tracks interleave, so they are sorted too.
    std::stable_sort(parsed.tempos.begin(), parsed.tempos.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
    return parsed;
}

}  // namespace

MidiSong parseMidiFile(std::span<const uint8_t> bytes) {
    MidiBytes file(bytes, "file");
    const Header header = readHeader(file);
    ParsedTracks parsed = readTracks(file, header.tracks);

    MidiSong song;
    song.format = header.format;
    song.tracks = header.tracks;
    song.division = header.division;
    // Copied before the tempos are moved into the map.
    song.tempos = parsed.tempos;
    TempoMap tempoMap(header.division, std::move(parsed.tempos));
    // The length comes from the latest tick reached on any track.
    song.lengthMicros = tempoMap.microsAt(parsed.endTick);
    // The limit is compared in microseconds.
    if (song.lengthMicros > kMaxSongMillis * 1000) invalidMidi("the song lasts longer than 24 days");
    song.events.reserve(parsed.events.size());
    for (const TickedEvent& e : parsed.events)
        song.events.push_back({tempoMap.microsAt(e.tick), e.status, e.data1, e.data2});
    return song;
}

MidiSong readMidiFile(const std::string& path) {
    const os::WholeFile file = os::readWholeFile(path, kMaxFileBytes);
    switch (file.status) {
        case os::WholeFile::Status::Read: return parseMidiFile(file.bytes);
        case os::WholeFile::Status::Missing: throw Error::runtime(err::kFileNotFound);
        // invalidMidi throws, so this case does not fall through. Only Failed reaches fileError.
        case os::WholeFile::Status::TooLarge: invalidMidi("the file is too large");
        case os::WholeFile::Status::NotRegularFile: throw Error::runtime(err::kBadFileNameOrNumber);
        case os::WholeFile::Status::Failed: break;
    }
    throw fileError(file.error);
}

}  // namespace zorbel::midi
