/*
 * Tests MediaPlayer end to end. Each test writes a WAV file or an encoded MP3 tone into a
 * temporary folder, opens and plays it, then reads back from the WavOutput file what the audio
 * engine rendered and compares it with the source sample by sample. The five slots given to
 * setEvents receive, in order, the end, an error, a click, an open-state change and a ready-state
 * change. These reports arrive only while window::runUntil pumps the queue, so tests wait by
 * pumping until a counter moves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/engine.hpp"
#include "platform/media/media_player.hpp"
#include "platform/window/pump.hpp"
#include "tests/platform/audio/audio_test_support.hpp"
#include "tests/support/mp3_fixture.hpp"
#include "tests/support/temp_root.hpp"
#include "tests/support/wav_file.hpp"

namespace zorbel::media {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 44100;

using testing::noise;
using testing::wavBytes;

// The frame at which the sound begins in the output: the first frame with a non-zero sample.
size_t firstSoundingFrame(const testing::WavContents& wav) {
    // Samples are interleaved stereo, so the index halved is the frame; with no non-zero sample,
    // the frame count is returned.
    for (size_t i = 0; i < wav.samples.size(); ++i)
        if (wav.samples[i] != 0) return i / 2;
    return wav.frames();
}

// Pumps until the condition holds, looking at it every few milliseconds: the position moves on
// the engine thread, which posts nothing to the queue.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // runUntil pumps for at most 5 ms at a time, so the condition is tried again at least that
    // often, and the deadline is checked between rounds.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        window::runUntil(done, 5ms);
    }
    return true;
}

void pumpFor(std::chrono::milliseconds time) {
    // A condition that never holds makes the pump run the whole time, delivering every report
    // queued meanwhile.
    window::runUntil([] { return false; }, time);
}

class MediaPlayerTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes) {
        testing::writeFile(folder / name, bytes);
        return (folder / name).string();
    }
    std::string writeMp3(const std::string& name, double seconds, double frequency = 440.0) {
        const std::vector<unsigned char> mp3 = testing::encodeTone(frequency, seconds);
        return write(name, std::string(mp3.begin(), mp3.end()));
    }
    // Opens the file and collects the reports.
    void openAndWatch(const std::string& file) {
        // The click and ready-state slots stay empty; ends, errors and openStates collect the
        // rest.
        player.setEvents({[this] { ++ends; }, [this](const PlayerError& e) { errors.push_back(e); }, nullptr,
                          [this](OpenState, OpenState now) { openStates.push_back(now); }, nullptr});
        ASSERT_TRUE(player.open(file)) << player.lastError().text;
    }
    // False when no end is reported within the timeout.
    bool playToEnd(std::chrono::milliseconds timeout = 10s) {
        player.play();
        return window::runUntil([this] { return ends > 0; }, timeout);
    }
    testing::WavContents heard() {
        // The player is closed and the engine shut down before the output file is read.
        player.close();
        audio::Engine::instance().shutdown();
        std::optional<testing::WavContents> wav = testing::readWav(output.path());
        EXPECT_TRUE(wav);
        return wav ? *wav : testing::WavContents{};
    }

    testing::TempFolder folder;
    audio::WavOutput output;
    MediaPlayer player;
    int ends = 0;
    std::vector<PlayerError> errors;
    std::vector<OpenState> openStates;
};

TEST_F(MediaPlayerTest, A44kStereoWavReachesTheOutputBitForBit) {
    // kRate / 2 frames of stereo noise: 0.5 seconds, 44100 samples.
    const std::vector<int16_t> source = noise(kRate / 2, 2);
    openAndWatch(write("noise.wav", wavBytes(source, 2)));
    EXPECT_EQ(player.playState(), PlayState::Stopped);
    EXPECT_EQ(player.readyState(), ReadyState::Complete);
    EXPECT_NEAR(player.length(), 0.5, 0.001);
    ASSERT_TRUE(playToEnd());
    EXPECT_EQ(player.playState(), PlayState::Stopped);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(player.videoFrame());  // a sound file has no pictures

    const testing::WavContents wav = heard();
    const size_t start = firstSoundingFrame(wav);
    // The whole source, counted in frames, must fit after the first sounding frame.
    ASSERT_LE((start + source.size() / 2) * 2, wav.samples.size());
    const std::vector<int16_t> played(wav.samples.begin() + static_cast<ptrdiff_t>(start * 2),
                                      wav.samples.begin() + static_cast<ptrdiff_t>(start * 2 + source.size()));
    EXPECT_TRUE(played == source) << "the decoded samples were changed on their way";
    // Nothing of the file sounds twice.
    const auto after = wav.samples.begin() + static_cast<ptrdiff_t>(start * 2 + source.size());
    EXPECT_TRUE(std::all_of(after, wav.samples.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(MediaPlayerTest, TheEndIsReportedOnlyWhileTheQueueIsPumped) {
    openAndWatch(write("short.wav", wavBytes(noise(kRate / 10, 2), 2)));
    player.play();
    // 0.1 seconds of sound ends well within 600 ms, yet with no pumping the end stays unreported
    // and the state stays Playing. The state moves to Stopped only along with the delivered end
    // report.
    std::this_thread::sleep_for(600ms);  // the sound has ended meanwhile
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(player.playState(), PlayState::Playing);
    ASSERT_TRUE(window::runUntil([this] { return ends > 0; }, 5s));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player.playState(), PlayState::Stopped);
    // Further pumping brings no second end report.
    pumpFor(200ms);
    EXPECT_EQ(ends, 1);
}

TEST_F(MediaPlayerTest, TheEndHandlerMayOpenTheNextFileOrReleaseThePlayer) {
    const std::string first = write("first.wav", wavBytes(noise(kRate / 10, 2), 2));
    const std::string second = writeMp3("second.mp3", 0.3);
    // A jukebox moves on from inside the end report.
    std::vector<std::string> played;
    // The end handler records the clip file name. After the first file, it opens and plays the MP3
    // on the same player, whose own end then records the second name.
    player.setEvents({[&] {
                          played.push_back(player.information(static_cast<int32_t>(MediaInfoType::ClipFilename)));
                          if (played.size() == 1 && player.open(second)) player.play();
                      },
                      nullptr, nullptr, nullptr, nullptr});
    ASSERT_TRUE(player.open(first));
    player.play();
    ASSERT_TRUE(pumpUntil([&] { return played.size() == 2; }));
    EXPECT_EQ(played, (std::vector<std::string>{first, second}));

    // Releasing the player from its own end report.
    auto owned = std::make_unique<MediaPlayer>();
    // The handler destroys the very player that is calling it; pumpFor then delivers any report
    // still queued for the released player.
    owned->setEvents({[&] { owned.reset(); }, nullptr, nullptr, nullptr, nullptr});
    ASSERT_TRUE(owned->open(first));
    owned->play();
    ASSERT_TRUE(pumpUntil([&] { return owned == nullptr; }));
    pumpFor(100ms);
}

TEST_F(MediaPlayerTest, AFileRemovedWhilePlayingPlaysToItsEnd) {
    const std::string file = writeMp3("vanishing.mp3", 0.5);
    openAndWatch(file);
    player.play();
    ASSERT_TRUE(pumpUntil([this] { return player.position() > 0.05; }));
    // The file is deleted once playback is past 0.05 s; the player still reaches the end with no
    // error report.
    std::filesystem::remove(file);
    ASSERT_TRUE(window::runUntil([this] { return ends > 0; }, 5s));
    EXPECT_TRUE(errors.empty());
    player.play();  // starts over from the open file
    ASSERT_TRUE(window::runUntil([this] { return ends > 1; }, 5s));
}

TEST_F(MediaPlayerTest, AnAccurateSeekStartsAtTheExactFrame) {
    const std::vector<int16_t> source = noise(kRate / 2, 2);
    openAndWatch(write("noise.wav", wavBytes(source, 2)));
    // Seeks to 0.25 s of the 0.5 s file before playing; the position reads back at once.
    player.setPosition(0.25);
    EXPECT_NEAR(player.position(), 0.25, 0.001);
    ASSERT_TRUE(playToEnd());
    EXPECT_NEAR(player.position(), 0.5, 0.001);

    const testing::WavContents wav = heard();
    const size_t start = firstSoundingFrame(wav);
    // source.size() is 44100 samples, so rest is 22050 samples: 11025 frames, or 0.25 s. The
    // output from the first sounding frame must equal the source from that sample on.
    const size_t rest = source.size() / 2;  // the second half, in samples
    ASSERT_LE(start * 2 + rest, wav.samples.size());
    EXPECT_TRUE(std::equal(source.begin() + static_cast<ptrdiff_t>(rest), source.end(),
                           wav.samples.begin() + static_cast<ptrdiff_t>(start * 2)));
}

TEST_F(MediaPlayerTest, AnMp3PlaysForItsLengthOnBothChannels) {
    openAndWatch(writeMp3("tone.mp3", 1.0));
    // A stream without a length header has its length once the parser has seen enough frames.
    player.play();
    ASSERT_TRUE(pumpUntil([this] { return player.lengthKnown(); }, 2s));
    EXPECT_NEAR(player.length(), 1.0, 0.06);
    ASSERT_TRUE(window::runUntil([this] { return ends > 0; }, 5s));
    // At the end, the position stands at the length, within the same tolerance.
    EXPECT_NEAR(player.position(), player.length(), 0.06);

    const testing::WavContents wav = heard();
    // The rendered sound lasts about the one second that was encoded.
    EXPECT_NEAR(wav.soundingSeconds(), 1.0, 0.08);
    EXPECT_GT(wav.peak(), 4000);
    // The mono tone sounds equally on both channels.
    int64_t left = 0, right = 0;
    for (size_t i = 0; i + 1 < wav.samples.size(); i += 2) {
        EXPECT_EQ(wav.samples[i], wav.samples[i + 1]) << "frame " << i / 2;
        // The first mismatch ends the loop, so a failing run reports one frame rather than
        // thousands.
        if (wav.samples[i] != wav.samples[i + 1]) break;
        left += std::abs(wav.samples[i]);
        right += std::abs(wav.samples[i + 1]);
    }
    EXPECT_GT(left, 0);
    // Equal sums confirm both channels carry the same level over the whole output.
    EXPECT_EQ(left, right);
}

TEST_F(MediaPlayerTest, PauseHoldsThePositionAndPlayGoesOnFromIt) {
    openAndWatch(writeMp3("tone.mp3", 2.0));
    player.play();
    ASSERT_TRUE(pumpUntil([this] { return player.position() > 0.3; }, 5s));
    player.pause();
    EXPECT_EQ(player.playState(), PlayState::Paused);
    const double held = player.position();
    pumpFor(400ms);
    // While paused the position does not move at all, so it is compared exactly.
    EXPECT_DOUBLE_EQ(player.position(), held);
    EXPECT_EQ(ends, 0);
    player.play();
    EXPECT_EQ(player.playState(), PlayState::Playing);
    ASSERT_TRUE(pumpUntil([&] { return player.position() > held + 0.2; }, 5s));
}

TEST_F(MediaPlayerTest, SeekingWhilePlayingMovesThePosition) {
    openAndWatch(writeMp3("tone.mp3", 3.0));
    player.play();
    ASSERT_TRUE(pumpUntil([this] { return player.position() > 0.1; }, 5s));
    // The seek takes effect at once. The next waits show that play went on from 2.0 rather than
    // from where it was, staying below 2.6.
    player.setPosition(2.0);
    EXPECT_NEAR(player.position(), 2.0, 0.001);
    ASSERT_TRUE(pumpUntil([this] { return player.position() > 2.1; }, 5s));
    EXPECT_LT(player.position(), 2.6);
    player.setPosition(0.5);
    // Seeking back from past 2.1 to 0.5 likewise plays on from the new point, staying below 1.2.
    ASSERT_TRUE(pumpUntil([this] { return player.position() > 0.55; }, 5s));
    EXPECT_LT(player.position(), 1.2);
    player.setPosition(-4.0);  // before the start: the start
    EXPECT_NEAR(player.position(), 0.0, 0.001);
}

TEST_F(MediaPlayerTest, StopGoesBackToTheStart) {
    openAndWatch(writeMp3("tone.mp3", 2.0));
    player.play();
    ASSERT_TRUE(pumpUntil([this] { return player.position() > 0.3; }, 5s));
    player.stop();
    EXPECT_EQ(player.playState(), PlayState::Stopped);
    // Stop returns the position to exactly 0, and the next 300 ms of pumping bring no end report.
    EXPECT_DOUBLE_EQ(player.position(), 0.0);
    pumpFor(300ms);
    EXPECT_EQ(ends, 0);
}

TEST_F(MediaPlayerTest, FilesThatAreNoMediaGiveAnErrorReport) {
    std::filesystem::create_directory(folder / "folder.mp3");
    // 30 of the 44 header bytes: the file ends inside the fmt chunk's body, before any data chunk.
    const std::string truncatedWav = wavBytes(noise(kRate / 4, 2), 2).substr(0, 30);
    struct Case {
        const char* label;
        std::string file;
        uint32_t number;  // compared in the bits of the mask
        uint32_t mask = 0xFFFFFFFFu;
    } cases[] = {
        {"missing", (folder / "missing.wav").string(), 0xC00D0303u},
        {"directory", (folder / "folder.mp3").string(), 0xC00D0305u},
        {"empty", write("empty.mp3", ""), 0xC00D0404u},
        {"text", write("notes.wav", std::string(4000, 'x') + "\nnot a sound at all\n"), 0xC00D0405u},
        // The framework reports this one as a wrong type or as a general stream failure.
        {"truncated header", write("cut.wav", truncatedWav), 0xC00D0400u, 0xFFFFFF00u},
        {"random bytes", write("noise.mp3", wavBytes(noise(4000, 1), 1).substr(44)), kMediaErrorBase, 0xFFFF0000u},
    };
    // Each case uses a fresh player. Only the bits set in the mask are compared, so the truncated
    // header accepts any low byte, and the random bytes are matched on the top 16 bits of
    // kMediaErrorBase.
    for (const Case& c : cases) {
        MediaPlayer failing;
        std::vector<OpenState> states;
        failing.setEvents(
            {nullptr, nullptr, nullptr, [&](OpenState, OpenState now) { states.push_back(now); }, nullptr});
        EXPECT_FALSE(failing.open(c.file)) << c.label;
        const PlayerError error = failing.lastError();
        EXPECT_EQ(static_cast<uint32_t>(error.number) & c.mask, c.number) << c.label << ": " << error.text;
        EXPECT_FALSE(error.text.empty()) << c.label;
        EXPECT_EQ(failing.playState(), PlayState::Closed) << c.label;
        EXPECT_EQ(failing.openState(), OpenState::Closed) << c.label;
        // Play on a player whose open failed changes nothing; it stays Closed.
        failing.play();  // nothing to play
        EXPECT_EQ(failing.playState(), PlayState::Closed) << c.label;
        pumpFor(50ms);
        // The failed open still reports Opening, then Closed, once the queue is pumped.
        EXPECT_EQ(states, (std::vector<OpenState>{OpenState::Opening, OpenState::Closed})) << c.label;
    }
    // A new player that has opened nothing reports error number 0.
    EXPECT_EQ(MediaPlayer().lastError().number, 0);
}

TEST_F(MediaPlayerTest, OpenReportsItsStatesThroughTheQueue) {
    std::vector<ReadyState> ready;
    player.setEvents({nullptr, nullptr, nullptr, [this](OpenState, OpenState now) { openStates.push_back(now); },
                      [&](ReadyState state) { ready.push_back(state); }});
    EXPECT_EQ(player.playState(), PlayState::Closed);
    ASSERT_TRUE(player.open(writeMp3("tone.mp3", 0.3)));
    EXPECT_TRUE(openStates.empty());  // not yet: reports wait for the pump
    pumpFor(50ms);
    EXPECT_EQ(openStates, (std::vector<OpenState>{OpenState::Opening, OpenState::Open}));
    EXPECT_EQ(ready, (std::vector<ReadyState>{ReadyState::Loading, ReadyState::Complete}));
    player.close();
    EXPECT_EQ(player.playState(), PlayState::Closed);
    // After close, the length reads 0 at once, while the Closed open state still waits for the
    // pump.
    EXPECT_DOUBLE_EQ(player.length(), 0.0);
    pumpFor(50ms);
    EXPECT_EQ(openStates.back(), OpenState::Closed);
}

TEST_F(MediaPlayerTest, VolumeBalanceAndMuteScaleTheSound) {
    // A constant 16000 on both channels for kRate / 5 frames, or 0.2 s, so the peak on each
    // channel is the level applied.
    const std::vector<int16_t> source(kRate / 5 * 2, 16000);
    const std::string file = write("level.wav", wavBytes(source, 2));
    struct Case {
        int32_t volume, balance;
        bool mute;
        double left, right;  // expected level as a share of the source
    } cases[] = {
        {0, 0, false, 1.0, 1.0},      {-600, 0, false, 0.501, 0.501},  // -6 dB
        {0, 2000, false, 0.1, 1.0},                                    // right: the left channel 20 dB lower
        {0, -10000, false, 1.0, 0.0},                                  // left only
        {-10000, 0, false, 0.0, 0.0},                                  // the lowest volume is silence
        {0, 0, true, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // Each case renders into its own WavOutput, and the engine is shut down before that file
        // is read.
        audio::WavOutput caseOutput;
        MediaPlayer levelled;
        int caseEnds = 0;
        levelled.setEvents({[&] { ++caseEnds; }, nullptr, nullptr, nullptr, nullptr});
        levelled.setVolume(c.volume);
        levelled.setBalance(c.balance);
        levelled.setMute(c.mute);
        ASSERT_TRUE(levelled.open(file));
        levelled.play();
        ASSERT_TRUE(window::runUntil([&] { return caseEnds > 0; }, 5s));
        levelled.close();
        audio::Engine::instance().shutdown();
        const auto wav = testing::readWav(caseOutput.path());
        ASSERT_TRUE(wav);
        // The level in the middle of the sound, past any ramp.
        int peakLeft = 0, peakRight = 0;
        for (size_t i = 0; i + 1 < wav->samples.size(); i += 2) {
            peakLeft = std::max(peakLeft, std::abs(static_cast<int>(wav->samples[i])));
            peakRight = std::max(peakRight, std::abs(static_cast<int>(wav->samples[i + 1])));
        }
        // The tolerance is 1% of 16000 plus one, or 161.
        EXPECT_NEAR(peakLeft, 16000 * c.left, 16000 * 0.01 + 1) << c.volume << " " << c.balance;
        EXPECT_NEAR(peakRight, 16000 * c.right, 16000 * 0.01 + 1) << c.volume << " " << c.balance;
    }
}

TEST_F(MediaPlayerTest, APlayCountOfTwoPlaysTheFileTwiceAndEndsOnce) {
    const std::vector<int16_t> source = noise(kRate / 5, 2);
    openAndWatch(write("twice.wav", wavBytes(source, 2)));
    // A play count of 2 runs the file twice but gives a single end report.
    player.setPlayCount(2);
    ASSERT_TRUE(playToEnd());
    pumpFor(100ms);
    EXPECT_EQ(ends, 1);
    const testing::WavContents wav = heard();
    size_t copies = 0;
    // The scan steps one frame at a time. A match on the first sample is confirmed over the whole
    // source, and a found copy is skipped over, so copies are counted without overlap.
    for (size_t i = 0; i + source.size() <= wav.samples.size(); i += 2)
        if (wav.samples[i] == source[0] &&
            std::equal(source.begin(), source.end(), wav.samples.begin() + static_cast<ptrdiff_t>(i))) {
            ++copies;
            i += source.size() - 2;
        }
    EXPECT_EQ(copies, 2u);
}

TEST_F(MediaPlayerTest, InformationComesFromTheFileNameAndTheTags) {
    const std::vector<std::string> songs = testing::writeTaggedSongs(folder.path(), 1, 0.3);
    openAndWatch(songs[0]);
    struct Case {
        MediaInfoType type;
        std::string text;
    } cases[] = {
        {MediaInfoType::ShowFilename, songs[0]}, {MediaInfoType::ClipFilename, songs[0]},
        {MediaInfoType::ShowTitle, "Song 0"},    {MediaInfoType::ClipTitle, "Song 0"},
        {MediaInfoType::ClipAuthor, "Artist 0"}, {MediaInfoType::ClipCopyright, ""},
        {MediaInfoType::ClipLogoIcon, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(player.information(static_cast<int32_t>(c.type)), c.text) << static_cast<int>(c.type);
    // An unknown type number, and any type after close, gives an empty string.
    EXPECT_EQ(player.information(999), "");
    player.close();
    EXPECT_EQ(player.information(static_cast<int32_t>(MediaInfoType::ClipTitle)), "");
}

TEST_F(MediaPlayerTest, TheInstalledDecodersIncludeAnMp3Decoder) {
    const std::vector<std::string> codecs = installedCodecs();
    // Either spelling of the name counts.
    EXPECT_TRUE(std::any_of(codecs.begin(), codecs.end(), [](const std::string& name) {
        return name.find("MP3") != std::string::npos || name.find("mp3") != std::string::npos;
    }));
}

TEST_F(MediaPlayerTest, ReleasingThePlayerWhilePlayingLeavesNothingBehind) {
    for (int round = 0; round < 3; ++round) {
        MediaPlayer playing;
        int released = 0;
        playing.setEvents({[&] { ++released; }, nullptr, nullptr, nullptr, nullptr});
        ASSERT_TRUE(playing.open(writeMp3("tone.mp3", 2.0)));
        playing.play();
        // The wait's outcome is ignored. It only lets each player get under way, further each
        // round (past 0, 0.05 and 0.1 s), before leaving scope destroys the player while it plays.
        pumpUntil([&] { return playing.position() > 0.05 * round; }, 2s);
    }
    pumpFor(100ms);  // reports of released players go nowhere
}

TEST_F(MediaPlayerTest, AClickIsReportedThroughTheQueue) {
    int clicks = 0;
    player.setEvents({nullptr, nullptr,
                      [&](int button, int, int x, int y) {
                          ++clicks;
                          EXPECT_EQ(button, 1);
                          EXPECT_EQ(x, 10);
                          EXPECT_EQ(y, 20);
                      },
                      nullptr, nullptr});
    // reportClick queues the click rather than delivering it, so the handler sees it only during
    // the pump.
    player.reportClick(1, 0, 10, 20);
    EXPECT_EQ(clicks, 0);
    ASSERT_TRUE(window::runUntil([&] { return clicks == 1; }, 1s));
}

}  // namespace
}  // namespace zorbel::media
