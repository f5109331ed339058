// The built-in device types through the process's interpreter, heard in the WAV output.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/audio/engine.hpp"
#include "platform/mci/errors.hpp"
#include "platform/mci/interpreter.hpp"
#include "tests/platform/audio/audio_test_support.hpp"
#include "tests/support/cd_image_fixture.hpp"
#include "tests/support/midi_fixture.hpp"
#include "tests/support/temp_root.hpp"
#include "tests/support/wav_file.hpp"

namespace zorbel::mci {
namespace {

using ::zorbel::testing::noise;
using ::zorbel::testing::wavBytes;

// Checks the error against expected, kOk by default, and names the command on failure, but returns
// the reply either way so a caller's own check on it still runs.
std::string send(const std::string& command, ErrorNumber expected = kOk) {
    std::string reply;
    EXPECT_EQ(sendString(command, reply), expected) << command;
    return reply;
}

// The output from the first sounding frame on, `frames` frames of it.
std::vector<int16_t> heardFromStart(const ::zorbel::testing::WavContents& wav, size_t frames) {
    // Skips the silent samples before the sound, then rounds down to an even index so the slice
    // starts on a whole stereo frame of two interleaved samples: a first sound at sample 5 starts
    // the slice at sample 4. The end is clipped to the output, and an all-silent output gives an
    // empty slice.
    size_t start = 0;
    while (start < wav.samples.size() && wav.samples[start] == 0) ++start;
    start -= start % 2;
    const size_t end = std::min(wav.samples.size(), start + frames * 2);
    return std::vector<int16_t>(wav.samples.begin() + static_cast<ptrdiff_t>(start),
                                wav.samples.begin() + static_cast<ptrdiff_t>(end));
}

class DeviceTest : public ::testing::Test {
protected:
    ::zorbel::testing::WavContents heard() {
        // Closing every device and shutting the engine down before reading makes the file hold
        // everything played; a file that cannot be read fails the test and yields empty contents.
        send("close all");
        audio::Engine::instance().shutdown();
        auto wav = ::zorbel::testing::readWav(output.path());
        EXPECT_TRUE(wav);
        return wav ? *wav : ::zorbel::testing::WavContents{};
    }
    std::string write(const std::string& name, const std::string& bytes) {
        ::zorbel::testing::writeFile(folder / name, bytes);
        // Returns the full path so it can go straight into an open command.
        return (folder / name).string();
    }

    ::zorbel::testing::TempFolder folder;
    audio::WavOutput output;
};

TEST_F(DeviceTest, AWaveFilePlaysToTheOutputBitForBit) {
    // A quarter second at 44100 frames a second is 11025 stereo frames, which the device reports
    // as 250 ms.
    const std::vector<int16_t> source = noise(44100 / 4, 2);
    const std::string file = write("noise.wav", wavBytes(source, 2));
    EXPECT_EQ(send("open \"" + file + "\" alias w"), "1");
    EXPECT_EQ(send("capability w device type"), "waveaudio");
    EXPECT_EQ(send("capability w uses files"), "true");
    EXPECT_EQ(send("status w length"), "250");
    EXPECT_EQ(send("status w mode"), "stopped");
    send("play w wait");
    EXPECT_EQ(send("status w mode"), "stopped");
    EXPECT_EQ(send("status w position"), "250");
    EXPECT_TRUE(heardFromStart(heard(), source.size() / 2) == source) << "the samples were changed on their way";
}

TEST_F(DeviceTest, AWaveRangePlaysOnlyItsFrames) {
    const std::vector<int16_t> source = noise(44100 / 2, 2);
    const std::string file = write("range.wav", wavBytes(source, 2));
    send("open \"" + file + "\" type waveaudio alias w");
    // At 44.1 frames a millisecond, 100 to 200 ms is frames 4410 to 8820, two samples each.
    send("play w from 100 to 200 wait");
    EXPECT_EQ(send("status w position"), "200");
    const auto wav = heard();
    const std::vector<int16_t> expected(source.begin() + 4410 * 2, source.begin() + 8820 * 2);
    EXPECT_TRUE(heardFromStart(wav, 4410) == expected);
    // Counting every non-zero sample in the whole output shows that nothing before or after the
    // range was played.
    size_t sounding = 0;
    for (int16_t s : wav.samples) sounding += s != 0;
    EXPECT_EQ(sounding, expected.size()) << "nothing outside the range sounds";
}

TEST_F(DeviceTest, AWaveDevicePausesResumesAndSeeks) {
    // A mono file of 2 s; the wave device counts in milliseconds, so its end is 2000.
    const std::string file = write("long.wav", wavBytes(noise(44100 * 2, 1), 1));
    send("open \"" + file + "\" alias w");
    send("play w");
    EXPECT_EQ(send("status w mode"), "playing");
    send("pause w");
    EXPECT_EQ(send("status w mode"), "paused");
    // While paused the position holds still between two reads.
    const std::string held = send("status w position");
    EXPECT_EQ(send("status w position"), held);
    send("resume w");
    EXPECT_EQ(send("status w mode"), "playing");
    // A seek stops the play as well as moving the position.
    send("seek w to 1500");
    EXPECT_EQ(send("status w mode"), "stopped");
    EXPECT_EQ(send("status w position"), "1500");
    send("seek w to end");
    EXPECT_EQ(send("status w position"), "2000");
    send("seek w to 2001", kErrOutOfRange);
    send("stop w");
    send("stop w");  // stopping a stopped device succeeds
    send("set w audio all off");
    // The wave device counts in milliseconds only, so msf is refused.
    send("set w time format msf", kErrBadTimeFormat);
    send("close w");
}

// Files the wave device refuses with its error, never a crash.
TEST_F(DeviceTest, BadWaveFilesAreRefused) {
    const std::vector<int16_t> pcm = noise(100, 2);
    struct BadFile {
        const char* name;
        std::string bytes;
        ErrorNumber error;
    };
    // Offsets follow the canonical 44-byte WAV header: 22 is the channel count's low byte, 32 the
    // block align's, 40 to 43 the data size and 16 to 19 the format chunk's size, here made far
    // larger than the file.
    std::string zeroChannels = wavBytes(pcm, 2);
    zeroChannels[22] = 0;
    std::string zeroAlign = wavBytes(pcm, 2);
    zeroAlign[32] = 0;
    std::string hugeData = wavBytes(pcm, 2);
    for (int i = 40; i < 44; ++i) hugeData[static_cast<size_t>(i)] = '\xFF';
    std::string hugeFormat = wavBytes(pcm, 2);
    for (int i = 16; i < 20; ++i) hugeFormat[static_cast<size_t>(i)] = '\x7F';
    const BadFile files[] = {
        {"empty.wav", "", kErrInvalidFile},
        {"text.wav", "this is no sound", kErrInvalidFile},
        {"zero_channels.wav", zeroChannels, kErrInvalidFile},
        {"huge_format.wav", hugeFormat, kErrInvalidFile},
        {"cut.wav", wavBytes(pcm, 2).substr(0, 30), kErrInvalidFile},
    };
    // A failed open leaves no device under "bad", so its close answers invalid device name and the
    // alias is free again for the next file.
    for (const BadFile& bad : files) {
        send("open \"" + write(bad.name, bad.bytes) + "\" type waveaudio alias bad", bad.error);
        send("close bad", bad.error ? kErrInvalidDeviceName : kOk);
    }
    // A missing file is reported as not found, apart from a file that exists but cannot be read as
    // sound.
    send("open \"" + (folder / "missing.wav").string() + "\" alias gone", kErrFileNotFound);
    // A size field larger than the file or a block align of 0 still leaves whole frames to play.
    for (const auto& [name, bytes] : {std::pair{"huge_data.wav", hugeData}, std::pair{"zero_align.wav", zeroAlign}}) {
        std::string reply;
        const ErrorNumber error = sendString("open \"" + write(name, bytes) + "\" alias odd", reply);
        // Either outcome passes: an accepted file must play to its end and close, and a refused
        // one may fail only with the invalid-file error.
        if (error == kOk) {
            send("play odd wait");
            send("close odd");
        } else {
            EXPECT_EQ(error, kErrInvalidFile) << name;
        }
    }
}

TEST_F(DeviceTest, AnyFileTheMediaFrameworkPlaysOpensAsMpegvideo) {
    const std::vector<int16_t> source = noise(44100 / 5, 2);
    const std::string file = write("clip.ogg.wav", wavBytes(source, 2));
    // The type is named outright, so the WAV content goes to the mpegvideo device whatever the
    // extensions say.
    send("open \"" + file + "\" type mpegvideo alias clip");
    EXPECT_EQ(send("capability clip uses files"), "true");
    // 44100 / 5 frames is 200 ms.
    EXPECT_EQ(send("status clip length"), "200");
    // This device plays only to its end, so an end point is refused.
    send("play clip to 100", kErrUnsupportedFunction);
    send("play clip wait");  // the end comes through this thread's queue, pumped while waiting
    EXPECT_EQ(send("status clip mode"), "stopped");
    EXPECT_TRUE(heardFromStart(heard(), source.size() / 2) == source);
    send("open \"" + write("text.mp3", "no sound") + "\" alias text", kErrInvalidFile);
}

TEST_F(DeviceTest, TheDeviceTypesAreListedWithTheirProducts) {
    // The types are numbered from 1 in the order checked below, and each must report a product
    // name.
    EXPECT_EQ(send("sysinfo all quantity"), "4");
    const char* types[] = {"cdaudio", "sequencer", "waveaudio", "mpegvideo"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(send("sysinfo all name " + std::to_string(i + 1)), types[i]);
        EXPECT_FALSE(send(std::string("info ") + types[i] + " product").empty()) << types[i];
    }
}

TEST_F(DeviceTest, AMidiFileSoundsThroughTheSequencer) {
    const std::string file = ::zorbel::testing::writeMidiFile(folder / "song.mid", ::zorbel::testing::makeBusySong(1));
    std::string reply;
    const ErrorNumber error = sendString("open \"" + file + "\" alias tune", reply);
    // Without a SoundFont the sequencer cannot load, which skips the test instead of failing it.
    if (error == kErrCannotLoadDriver) GTEST_SKIP() << "no SoundFont on this machine";
    ASSERT_EQ(error, kOk);
    EXPECT_EQ(send("capability tune device type"), "sequencer");
    EXPECT_EQ(send("capability tune uses files"), "true");
    // The busy song runs about a second; 100 ms either way is allowed.
    const int length = std::stoi(send("status tune length"));
    EXPECT_NEAR(length, 1000, 100);
    send("play tune wait");
    EXPECT_EQ(send("status tune mode"), "stopped");
    // A peak above 1000 shows the sequencer made sound, checked by level instead of by comparing
    // samples.
    EXPECT_GT(heard().peak(), 1000);
    send("open \"" + write("empty.mid", "") + "\" type sequencer alias empty", kErrInvalidFile);
    send("open \"" + write("text.mid", "MThd but no more") + "\" alias text", kErrInvalidFile);
}

// One disc image for the process: the drive table is read once.
const ::zorbel::testing::CdImageFiles& discImage() {
    // The static local is built once per process, so the image and the drive variable are set
    // before the first cdaudio open reads the drive table; the folder is static too, so the image
    // files outlive the lambda. E: is given no image and stands for an empty drive.
    static const ::zorbel::testing::CdImageFiles files = [] {
        static ::zorbel::testing::TempFolder folder;
        // Tracks of 75, 150 and 30 CD frames: 1 s, 2 s and 0.4 s.
        auto image = ::zorbel::testing::writeCdImage(folder.path(), "disc", {{75}, {150}, {30}});
        setenv("ZORBEL_CD_DRIVES", ("D:=" + image.cueSheet.string() + ";E:=").c_str(), 1);
        return image;
    }();
    return files;
}

TEST_F(DeviceTest, ADiscAnswersInEveryTimeFormatAndPlaysATrackBitForBit) {
    // Called first so the environment holds the drive table before the open below.
    const auto& image = discImage();
    send("open cdaudio alias cd");
    EXPECT_EQ(send("status cd number of tracks"), "3");
    EXPECT_EQ(send("status cd time format"), "msf");  // a disc answers in msf until told otherwise
    EXPECT_EQ(send("status cd length track 2"), "00:02:00");
    send("set cd time format milliseconds");
    // Positions include the 150 frames before track 1: the whole disc is 75 + 150 + 30 = 255
    // frames, 3400 ms or 00:03:30, and track 2 starts at 150 + 75 = 225 frames, 00:03:00.
    EXPECT_EQ(send("status cd length"), "3400");
    EXPECT_EQ(send("status cd length track 2"), "2000");
    send("set cd time format msf");
    EXPECT_EQ(send("status cd position track 2"), "00:03:00");
    EXPECT_EQ(send("status cd length"), "00:03:30");
    send("set cd time format tmsf");
    EXPECT_EQ(send("status cd position track 3"), "03:00:00:00");
    EXPECT_EQ(send("status cd type track 1"), "audio");
    send("play cd from 2 to 3 wait");
    EXPECT_EQ(send("status cd position"), "03:00:00:00");
    send("set cd door open");
    EXPECT_EQ(send("status cd media present"), "false");
    EXPECT_EQ(send("status cd mode"), "open");
    send("play cd", kErrDeviceNotReady);
    send("set cd door closed");
    EXPECT_EQ(send("status cd media present"), "true");

    // A CD frame holds 588 stereo frames of 16-bit samples, so track 2 is 150 × 588 frames and
    // starts 75 × 588 frames, twice as many samples, into the image's data, which has no lead-in.
    const size_t trackFrames = 150 * 588;
    const std::vector<int16_t> track2(image.binSamples.begin() + 75 * 588 * 2,
                                      image.binSamples.begin() + static_cast<ptrdiff_t>((75 * 588 + trackFrames) * 2));
    EXPECT_TRUE(heardFromStart(heard(), trackFrames) == track2) << "the track's samples were changed on their way";
}

TEST_F(DeviceTest, DrivesAreChosenByName) {
    // Makes sure the drive table holds D: and the empty E: before any open.
    discImage();
    send("open E: type cdaudio alias empty");
    EXPECT_EQ(send("status empty media present"), "false");
    send("status empty length", kErrDeviceNotReady);
    // A drive not in the table is no device name.
    send("open Q: type cdaudio alias nowhere", kErrInvalidDeviceName);
    send("close empty");
}

}  // namespace
}  // namespace zorbel::mci
