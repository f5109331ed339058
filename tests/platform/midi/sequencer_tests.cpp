/*
 * Checks MIDI playback at two levels: MidiRenderer renders a parsed song to interleaved 16-bit
 * stereo at kRate frames a second and can seek and stop at given frames, while Sequencer opens a
 * file, plays it through the audio engine with its position in milliseconds, and reports the end
 * from the engine thread. Most tests use the twoNotes song and find its notes in the sound itself
 * with onsets. Opening errors are checked by the error number of their cause.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "frame/error.hpp"
#include "platform/audio/engine.hpp"
#include "platform/midi/midi_renderer.hpp"
#include "platform/midi/sequencer.hpp"
#include "tests/platform/audio/audio_test_support.hpp"
#include "tests/support/midi_fixture.hpp"
#include "tests/support/temp_root.hpp"
#include "tests/support/wav_file.hpp"

namespace zorbel::midi {
namespace {

using namespace std::chrono_literals;
using testing::makeMidiFile;
using testing::MidiTrack;

constexpr int kRate = 44100;

// Two short piano notes: at 0.5 s, and after a tempo change at 1.0 s (a quarter of 0.5 s becomes
// 0.25 s) at 1.5 s instead of 2.0 s. The song ends at 2.0 s.
std::vector<uint8_t> twoNotes(std::vector<MidiTrack> extra = {}) {
    MidiTrack tempo, notes;
    // End delta 1920 after tick 960 puts the tempo track's end at tick 2880: 1.0 s plus 1920 ticks
    // at 0.25 s a quarter, 2.0 s, later than the notes track's end at tick 1968.
    tempo.tempo(0, 500000).tempo(960, 250000).end(1920);
    // The deltas put the note-ons at ticks 480 and 528 + 1392 = 1920, each with its note-off 48
    // ticks later.
    notes.program(0, 0, 0).noteOn(480, 0, 72, 120).noteOff(48, 0, 72).noteOn(1392, 0, 72, 120).noteOff(48, 0, 72).end();
    std::vector<MidiTrack> tracks = {tempo, notes};
    tracks.insert(tracks.end(), extra.begin(), extra.end());
    return makeMidiFile(1, 480, tracks);
}

int peakOf(const std::vector<int16_t>& samples) {
    int peak = 0;
    // Casting to int makes std::abs work on int, where -32768 has a positive counterpart.
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// The seconds at which a note starts after at least `quiet` seconds below a tenth of the peak.
std::vector<double> onsets(const std::vector<int16_t>& stereo, int rate, double quiet = 0.3) {
    const int peak = peakOf(stereo);
    std::vector<double> found;
    const auto quietFrames = static_cast<size_t>(quiet * rate);
    size_t lastLoud = 0;
    bool any = false;
    for (size_t frame = 0; frame < stereo.size() / 2; ++frame) {
        // A frame counts as loud once its louder channel reaches a tenth of the peak; multiplying
        // by 10 avoids rounding the threshold down.
        if (std::max(std::abs(stereo[2 * frame]), std::abs(stereo[2 * frame + 1])) * 10 < peak) continue;
        // A new onset is the first loud frame, or a loud frame more than quietFrames after the
        // last loud one (13230 frames for the default 0.3 s at 44100).
        if (!any || frame - lastLoud > quietFrames) found.push_back(static_cast<double>(frame) / rate);
        any = true;
        lastLoud = frame;
    }
    return found;
}

// The end report comes from the engine thread: polls for it.
bool waitFor(const std::atomic<int>& count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (count.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    // Loading once more lets a report that lands right at the deadline still count.
    return count.load() > 0;
}

std::vector<int16_t> renderSeconds(MidiRenderer& renderer, double seconds) {
    std::vector<int16_t> out(2 * static_cast<size_t>(seconds * kRate));
    // render returns the frames it wrote, fewer than asked once the song ends, and two samples are
    // kept per written frame.
    out.resize(2 * renderer.render(out.data(), out.size() / 2));
    return out;
}

class SequencerTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        return testing::writeMidiFile(folder / name, bytes);
    }
    testing::TempFolder folder;
};

TEST(MidiRendererTest, NotesSoundAtTheirTimesUnderTheTempoMapAndRenderingStopsAtTheEnd) {
    auto song = std::make_shared<const MidiSong>(parseMidiFile(twoNotes()));
    MidiRenderer renderer(song, kRate);
    EXPECT_EQ(renderer.lengthFrames(), 2u * kRate);
    const std::vector<int16_t> sound = renderSeconds(renderer, 3.0);
    EXPECT_EQ(sound.size(), 2u * 2 * kRate);  // the song's two seconds, no more
    const std::vector<double> starts = onsets(sound, kRate);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[0], 0.5, 0.01);
    EXPECT_NEAR(starts[1], 1.5, 0.01);
    EXPECT_TRUE(renderer.atStop());
}

TEST(MidiRendererTest, SeekingSetsTheChannelStateTheSongHadThere) {
    // Channel volume 0 from the start: the notes must stay silent after a seek as well.
    MidiTrack mute;
    mute.event(0, {0xB0, 7, 0}).end();
    auto song = std::make_shared<const MidiSong>(parseMidiFile(twoNotes({mute})));
    MidiRenderer renderer(song, kRate);
    // seek takes frames: kRate is 1.0 s, before the second note at 1.5 s, so the volume 0 set at
    // tick 0 must be in force for that note to stay silent.
    renderer.seek(kRate);  // 1.0 s
    EXPECT_EQ(renderer.position(), static_cast<uint64_t>(kRate));
    const std::vector<int16_t> muted = renderSeconds(renderer, 1.0);
    EXPECT_LT(peakOf(muted), 8);  // the synthesizer's dither at most

    MidiRenderer plain(std::make_shared<const MidiSong>(parseMidiFile(twoNotes())), kRate);
    plain.seek(kRate * 5 / 4);  // 1.25 s: the second note sounds 0.25 s in
    // From 1.25 s to the stop at 1.75 s are 22050 frames, 44100 samples, and the note at 1.5 s
    // lies 0.25 s into them.
    plain.setStopFrame(kRate * 7 / 4);
    const std::vector<int16_t> sound = renderSeconds(plain, 1.0);
    EXPECT_EQ(sound.size(), 2u * kRate / 2);
    EXPECT_GT(peakOf(sound), 1000);
    const std::vector<double> starts = onsets(sound, kRate);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NEAR(starts[0], 0.25, 0.01);
}

TEST_F(SequencerTest, PlaysTheFileAudiblyOnTheSynthLineAndReportsItsEnd) {
    audio::WavOutput output;
    Sequencer sequencer(write("two.mid", twoNotes()));
    // The tempo map gives 2000 ms, the same length as the renderer's 88200 frames.
    EXPECT_EQ(sequencer.lengthMs(), 2000u);
    std::atomic<int> ends{0};
    sequencer.onEnd([&] { ++ends; });
    ASSERT_TRUE(sequencer.play());
    EXPECT_EQ(sequencer.mode(), SequencerMode::Playing);
    EXPECT_TRUE(waitFor(ends, 5s));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(sequencer.mode(), SequencerMode::Stopped);
    EXPECT_EQ(sequencer.positionMs(), 2000u);
    std::this_thread::sleep_for(200ms);  // the queued end of the song reaches the file
    // The engine singleton is shut down before the WAV file is read back.
    audio::Engine::instance().shutdown();
    const auto wav = testing::readWav(output.path());
    ASSERT_TRUE(wav);
    EXPECT_GT(wav->peak(), 1000);
    const std::vector<double> starts = onsets(wav->samples, wav->sampleRate);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[1] - starts[0], 1.0, 0.02);  // the tempo change holds in real time too
}

TEST_F(SequencerTest, SeekPauseStopAndRangesMoveThePositionAsTold) {
    Sequencer sequencer(write("two.mid", twoNotes()));
    EXPECT_EQ(sequencer.positionMs(), 0u);
    EXPECT_TRUE(sequencer.seek(750));
    EXPECT_EQ(sequencer.positionMs(), 750u);
    // Seeking past the 2000 ms length is refused and leaves the position alone; seeking to exactly
    // the length is accepted.
    EXPECT_FALSE(sequencer.seek(2001));
    EXPECT_EQ(sequencer.positionMs(), 750u);
    EXPECT_TRUE(sequencer.seek(2000));
    EXPECT_EQ(sequencer.positionMs(), 2000u);

    // Refused: a start past the end, an end before the start and an end past the length; none of
    // them starts playing.
    EXPECT_FALSE(sequencer.play(2500));
    EXPECT_FALSE(sequencer.play(1000, 500));
    EXPECT_FALSE(sequencer.play(0, 2100));
    EXPECT_EQ(sequencer.mode(), SequencerMode::Stopped);

    std::atomic<int> ends{0};
    sequencer.onEnd([&] { ++ends; });
    // A range from 1000 to 1300 ms stops at its own end, reporting once and leaving the position
    // at 1300 rather than at the song's end.
    ASSERT_TRUE(sequencer.play(1000, 1300));
    EXPECT_GE(sequencer.positionMs(), 1000u);
    EXPECT_TRUE(waitFor(ends, 3s));
    EXPECT_EQ(sequencer.positionMs(), 1300u);
    EXPECT_EQ(sequencer.mode(), SequencerMode::Stopped);

    ASSERT_TRUE(sequencer.play(0));
    std::this_thread::sleep_for(300ms);
    sequencer.pause();
    EXPECT_EQ(sequencer.mode(), SequencerMode::Paused);
    const uint32_t paused = sequencer.positionMs();
    EXPECT_GT(paused, 150u);
    EXPECT_LT(paused, 800u);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(sequencer.positionMs(), paused);
    ASSERT_TRUE(sequencer.play());  // resumes where it paused
    EXPECT_EQ(sequencer.mode(), SequencerMode::Playing);
    EXPECT_TRUE(sequencer.seek(100));  // a seek stops
    EXPECT_EQ(sequencer.mode(), SequencerMode::Stopped);
    EXPECT_EQ(sequencer.positionMs(), 100u);
    sequencer.stop();  // on a stopped sequencer too
    EXPECT_EQ(sequencer.positionMs(), 100u);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(ends, 1);  // no report for the play that was paused and stopped
}

TEST_F(SequencerTest, OpeningFailsWithTheErrorOfTheCause) {
    struct Case {
        const char* name;
        std::string path;
        int32_t number;
    };
    const Case cases[] = {
        {"missing", (folder / "none.mid").string(), err::kFileNotFound},
        {"empty", write("empty.mid", {}), kInvalidFileFormat},
        {"not MIDI", write("text.mid", {'h', 'e', 'l', 'l', 'o'}), kInvalidFileFormat},
    };
    for (const Case& c : cases) {
        try {
            // The constructor throws on failure, so reaching the next line means the file opened.
            Sequencer sequencer(c.path);
            ADD_FAILURE() << c.name << ": opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.number) << c.name;
        }
    }
    // Pointing ZORBEL_SOUNDFONT at a missing file makes opening fail with kDeviceUnavailable and a
    // description naming the variable; it is unset afterwards so later tests do not see it.
    setenv("ZORBEL_SOUNDFONT", (folder / "none.sf2").c_str(), 1);
    try {
        Sequencer sequencer(write("two.mid", twoNotes()));
        ADD_FAILURE() << "opened without a SoundFont";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kDeviceUnavailable);
        EXPECT_NE(e.description().find("ZORBEL_SOUNDFONT"), std::string::npos);
    }
    unsetenv("ZORBEL_SOUNDFONT");
}

}  // namespace
}  // namespace zorbel::midi
