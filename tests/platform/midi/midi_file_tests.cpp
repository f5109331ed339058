/*
 * Checks the standard MIDI file parser on byte images built in memory with the MidiTrack fixture
 * and makeMidiFile(format, division, tracks); the first argument of each track call is a delta in
 * ticks from the previous event. Times of the merged events and lengthMillis are compared with
 * values worked out by hand from the tempo map or SMPTE division. A table of malformed images must
 * raise kInvalidFileFormat with a reason in the description, and the last test reads files from
 * disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/error.hpp"
#include "platform/midi/midi_file.hpp"
#include "tests/support/midi_fixture.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::midi {
namespace {

using testing::makeMidiFile;
using testing::MidiTrack;

std::vector<uint64_t> timesOf(const MidiSong& song) {
    std::vector<uint64_t> times;
    for (const MidiEvent& e : song.events) times.push_back(e.micros);
    return times;
}

TEST(MidiFileTest, TempoChangesOfAnyTrackTimeTheEventsOfAllTracks) {
    // 480 ticks a quarter: a quarter at 0.5 s, then at 0.25 s from tick 960 (set on the tempo track).
    MidiTrack tempo, notes;
    tempo.tempo(0, 500000).tempo(960, 250000).end(960);
    notes.noteOn(480, 0, 60).noteOff(480, 0, 60).noteOn(480, 0, 62).noteOff(480, 0, 62).end();
    const MidiSong song = parseMidiFile(makeMidiFile(1, 480, {tempo, notes}));
    EXPECT_EQ(song.format, 1);
    EXPECT_EQ(song.tracks, 2);
    // Ticks 480 and 960 fall at 0.5 s a quarter (0.5 s, 1.0 s); tick 1440 is 1.0 s plus 480 ticks
    // at 0.25 s, 1.25 s, and tick 1920 is 1.5 s.
    EXPECT_EQ(timesOf(song), (std::vector<uint64_t>{500000, 1000000, 1250000, 1500000}));
    EXPECT_EQ(song.lengthMillis(), 1500u);
    // Index 2 is the second note-on, so the tempo meta events are not among the events: four
    // entries for four notes.
    EXPECT_EQ(song.events[2].status, 0x90);
    EXPECT_EQ(song.events[2].data1, 62);
}

TEST(MidiFileTest, EventsAtOneTimeKeepTheTracksOrderAndRunningStatusCarries) {
    MidiTrack first, second;
    first.event(0, {0xB0, 7, 100}).event(0, {10, 64}).end();  // the pan under running status
    second.program(0, 0, 5).end(96);
    // All three events lie at time 0, and the first track's two come before the second track's
    // program change.
    const MidiSong song = parseMidiFile(makeMidiFile(1, 96, {first, second}));
    ASSERT_EQ(song.events.size(), 3u);
    EXPECT_EQ(song.events[0].data1, 7);
    EXPECT_EQ(song.events[1].status, 0xB0);
    EXPECT_EQ(song.events[1].data1, 10);
    EXPECT_EQ(song.events[2].status, 0xC0);
    EXPECT_EQ(song.lengthMillis(), 500u);  // the longer track's end at the default tempo
}

TEST(MidiFileTest, SmpteDivisionsCountFramesAndIgnoreTempo) {
    struct Case {
        int8_t fps;
        uint8_t ticksPerFrame;
        uint32_t ticks;
        uint32_t millis;
    };
    for (const Case& c :
         {Case{-25, 40, 1000, 1000}, Case{-24, 10, 240, 1000}, Case{-30, 2, 600, 10000}, Case{-29, 1, 30, 1001}}) {
        MidiTrack track;
        track.tempo(0, 100000).end(c.ticks);
        // The high byte is the negative frame rate in two's complement and the low byte the ticks
        // per frame, so -25 and 40 give 0xE728. Length is ticks / (fps × ticksPerFrame): 1000 /
        // (25 × 40) = 1 s and 600 / (30 × 2) = 10 s, while -29 counts 29.97 frames a second, so 30
        // ticks last 1001 ms.
        const auto division = static_cast<uint16_t>(static_cast<uint8_t>(c.fps) << 8 | c.ticksPerFrame);
        EXPECT_EQ(parseMidiFile(makeMidiFile(0, division, {track})).lengthMillis(), c.millis) << int(c.fps);
    }
}

TEST(MidiFileTest, LenientReadingOfOddButHarmlessFiles) {
    // Data bytes with the top bit set are masked, a tempo of 0 keeps the tempo, alien chunks are
    // skipped, a track without its end stops with the chunk, and a longer header is read.
    MidiTrack track;
    // The sysex is not listed as an event, the note-on at tick 480 lies 0.5 s in at the default
    // tempo that the 0 left in place, and the last event's 0xC0 velocity is masked to 0x40; no end
    // event is added.
    track.tempo(0, 0).event(0, {0xF0, 0x02, 0x7E, 0xF7}).noteOn(480, 0, 60).event(0, {0x90, 0x40, 0xC0});
    std::vector<uint8_t> file = makeMidiFile(0, 480, {track});
    file[7] = 8;  // header length 8: two more bytes after the division
    // Bytes 8–13 hold format, track count and division, so the two padding zeros go at 14, the end
    // of the enlarged header.
    file.insert(file.begin() + 14, {0, 0});
    const std::vector<uint8_t> alien = {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2};
    // The unknown chunk, with its four-letter type, length 2 and two bytes, sits at 16, between
    // the header and the track.
    file.insert(file.begin() + 16, alien.begin(), alien.end());
    const MidiSong song = parseMidiFile(file);
    ASSERT_EQ(song.events.size(), 2u);
    EXPECT_EQ(song.events[1].data2, 0x40);
    EXPECT_EQ(song.lengthMillis(), 500u);
}

TEST(MidiFileTest, EndlessRunsOfTempoEventsGiveASaneLength) {
    MidiTrack track;
    // Spans of zero ticks between the largest and smallest tempos add no time; only the final
    // 1000000 µs tempo times the 480 ticks, 1 s, yet all 100001 tempo events stay in tempos.
    for (int i = 0; i < 100000; ++i) track.tempo(0, i % 2 ? 1 : 0xFFFFFF);
    track.tempo(0, 1000000).end(480);
    const MidiSong song = parseMidiFile(makeMidiFile(0, 480, {track}));
    EXPECT_EQ(song.lengthMillis(), 1000u);
    EXPECT_EQ(song.tempos.size(), 100001u);
}

struct HostileCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;  // a part of the error's text
};

std::vector<HostileCase> hostileCases() {
    MidiTrack good;
    good.noteOn(0, 0, 60).noteOff(96, 0, 60).end();
    // In this image the header length is at bytes 4–7, format at 8–9, track count at 10–11,
    // division at 12–13 and the track's length at 18–21: the offsets changed overwrites.
    const std::vector<uint8_t> valid = makeMidiFile(0, 96, {good});
    auto changed = [&](size_t at, std::vector<uint8_t> with) {
        std::vector<uint8_t> bytes = valid;
        std::copy(with.begin(), with.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
        return bytes;
    };
    MidiTrack runningFirst, badStatus, longNumber, hugeGap;
    runningFirst.event(0, {60, 100}).end();
    badStatus.event(0, {0xF4}).end();
    // The meta length runs to five bytes with the continuation bit set, one more than a
    // variable-length number may have.
    longNumber.event(0, {0xFF, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    hugeGap.tempo(0, 0xFFFFFF);
    // At one tick a quarter and 0xFFFFFF µs a quarter, each 0x0FFFFFFF delta is about 4.5 billion
    // seconds.
    for (int i = 0; i < 4; ++i) hugeGap.noteOn(0x0FFFFFFF, 0, 60);
    MidiTrack bigMeta;
    // The length 8F FF FF 7F is 33554431 bytes, far past the track chunk.
    bigMeta.event(0, {0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F});
    return {
        {"empty", {}, "not a standard MIDI file"},
        {"other file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a standard MIDI file"},
        {"header cut", std::vector<uint8_t>(valid.begin(), valid.begin() + 10), "cut short"},
        {"header short", changed(7, {4}), "header chunk too short"},
        {"format 2", changed(9, {2}), "format 2"},
        {"no tracks", changed(11, {0}), "no tracks"},
        {"zero division", changed(12, {0, 0}), "division"},
        {"smpte 23 fps", changed(12, {0xE9, 4}), "division"},
        {"absurd track count", changed(10, {0xFF, 0xFF}), "holds 1 of 65535 tracks"},
        {"track length past the end", changed(18, {0xFF, 0xFF, 0xFF, 0xFF}), "cut short"},
        {"track cut", std::vector<uint8_t>(valid.begin(), valid.end() - 5), "cut short"},
        {"note cut", makeMidiFile(0, 96, {MidiTrack().event(0, {0x90, 60})}), "track 1: cut short"},
        {"running status first", makeMidiFile(0, 96, {runningFirst}), "running status"},
        {"system status in a track", makeMidiFile(0, 96, {badStatus}), "status byte 244"},
        {"five-byte number", makeMidiFile(0, 96, {longNumber}), "four bytes"},
        {"meta past the end", makeMidiFile(0, 96, {bigMeta}), "cut short"},
        {"song of years", makeMidiFile(0, 1, {hugeGap}), "longer than"},
    };
}

TEST(MidiFileTest, HostileFilesRaiseTheInvalidFormatErrorWithTheReason) {
    for (const HostileCase& c : hostileCases()) {
        try {
            // A case that returns instead of throwing Error is a failure.
            parseMidiFile(c.bytes);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), kInvalidFileFormat) << c.name;
            EXPECT_NE(e.description().find(c.reason), std::string::npos) << c.name << ": " << e.description();
        }
    }
}

TEST(MidiFileTest, ReadingAFileReportsMissingAndOversizedFiles) {
    testing::TempFolder folder;
    const std::string huge = (folder / "huge.mid").string();
    testing::writeFile(huge, "MThd");
    std::filesystem::resize_file(huge, kMaxFileBytes + 1);  // sparse: nothing is written
    struct Case {
        std::string path;
        int32_t number;
        const char* text;
    };
    for (const Case& c :
         {Case{(folder / "none.mid").string(), err::kFileNotFound, ""},
          Case{folder.path().string(), err::kBadFileNameOrNumber, ""}, Case{huge, kInvalidFileFormat, "too large"}}) {
        try {
            // A directory path gives kBadFileNameOrNumber, and an empty expected text matches any
            // description.
            readMidiFile(c.path);
            ADD_FAILURE() << c.path << ": accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.number) << c.path;
            EXPECT_NE(e.description().find(c.text), std::string::npos) << e.description();
        }
    }
}

}  // namespace
}  // namespace zorbel::midi
