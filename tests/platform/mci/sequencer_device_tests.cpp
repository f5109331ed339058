/*
 * Drives the sequencer device type through the command interpreter built from builtInDeviceTypes,
 * with MIDI files written into a temporary folder. The fixture's send checks each command's error
 * number against the one the test expects, which is success by default, and returns the reply
 * text. Times in replies and in seek and play arguments are milliseconds.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/audio/engine.hpp"
#include "platform/mci/builtin_types.hpp"
#include "platform/mci/errors.hpp"
#include "platform/mci/interpreter.hpp"
#include "tests/platform/audio/audio_test_support.hpp"
#include "tests/support/midi_fixture.hpp"
#include "tests/support/temp_root.hpp"
#include "tests/support/wav_file.hpp"

namespace zorbel::mci {
namespace {

using namespace std::chrono_literals;
using testing::MidiTrack;

// An organ chord held for one second at 120 beats a minute, then half a second (two quarters)
// at twice the tempo.
std::vector<uint8_t> chordSong() {
    // Ticks count from the previous event. The tempo change comes 960 ticks in, which at 500000
    // microseconds and 480 ticks a quarter is 1 second. The note-offs come 960 ticks later at
    // 250000, another 0.5 seconds, giving the 1500 that the length test expects.
    MidiTrack track;
    track.tempo(0, 500000).program(0, 0, 16).noteOn(0, 0, 60).noteOn(0, 0, 64).tempo(960, 250000);
    track.noteOff(960, 0, 60).noteOff(0, 0, 64).end();
    return testing::makeMidiFile(0, 480, {track});
}

class SequencerDeviceTest : public ::testing::Test {
protected:
    std::string send(const std::string& command, ErrorNumber expected = kOk) {
        std::string reply;
        EXPECT_EQ(mci.send(command, reply), expected) << command;
        return reply;
    }
    std::string song() { return testing::writeMidiFile(folder / "chord.mid", chordSong()); }

    testing::TempFolder folder;
    Interpreter mci{builtInDeviceTypes()};
};

TEST_F(SequencerDeviceTest, AnswersLengthPositionAndModeInMilliseconds) {
    send("open \"" + song() + "\" type sequencer alias song");
    EXPECT_EQ(send("status song length"), "1500");
    EXPECT_EQ(send("status song position"), "0");
    EXPECT_EQ(send("status song mode"), "stopped");
    send("seek song to 700");
    EXPECT_EQ(send("status song position"), "700");
    // 1501 is one millisecond past the 1500 length.
    send("seek song to 1501", kErrOutOfRange);
    // With wait, the command returns once the range is played, so the position rests at the end
    // point and the mode is stopped.
    send("play song from 1200 to 1400 wait");
    EXPECT_EQ(send("status song position"), "1400");
    EXPECT_EQ(send("status song mode"), "stopped");
    send("play song from 0");
    // Without wait, play returns at once; the pause lets playback get under way before the mode is
    // asked.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(send("status song mode"), "playing");
    send("pause song");
    EXPECT_EQ(send("status song mode"), "paused");
    send("resume song");
    EXPECT_EQ(send("status song mode"), "playing");
    send("stop song");
    send("stop song");  // a stopped device stops again without complaint
    EXPECT_EQ(send("status song mode"), "stopped");
    send("close song");
}

TEST_F(SequencerDeviceTest, FilesThatAreNotMidiFailToOpen) {
    const std::string empty = (folder / "empty.mid").string();
    testing::writeFile(empty, "");
    const std::string text = (folder / "text.mid").string();
    testing::writeFile(text, "MThd but not really");
    send("open \"" + empty + "\" type sequencer alias a", kErrInvalidFile);
    send("open \"" + text + "\" type sequencer alias a", kErrInvalidFile);
    send("open \"" + (folder / "none.mid").string() + "\" type sequencer alias a", kErrFileNotFound);
    // The info command answers with no device open.
    EXPECT_FALSE(send("info sequencer product").empty());
}

TEST_F(SequencerDeviceTest, PlaysAudiblyIntoTheWavOutput) {
    audio::WavOutput output;
    send("open \"" + song() + "\" type sequencer alias song");
    send("play song wait");
    send("close song");
    std::this_thread::sleep_for(100ms);
    // The engine is shut down before the WAV file at output.path() is read back.
    audio::Engine::instance().shutdown();
    const auto wav = zorbel::testing::readWav(output.path());
    ASSERT_TRUE(wav);
    // A peak above 1000 shows the chord was rendered as sound rather than silence.
    EXPECT_GT(wav->peak(), 1000);
    EXPECT_NEAR(wav->soundingSeconds(400), 1.5, 0.2);  // the held chord
}

}  // namespace
}  // namespace zorbel::mci
