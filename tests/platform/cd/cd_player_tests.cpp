/*
 * Builds a CdPlayer on a three-track disc image in a temporary folder and checks what it plays,
 * where it stands and what it refuses. Each test makes its own player on the fixture's shared
 * drive and lets time pass by running the window pump. The first test also routes the audio engine
 * to a WAV file, which it reads back after shutting the engine down. The door test shows that two
 * players on one drive see the same door.
 */
#include "platform/cd/cd_player.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/window/pump.hpp"
#include "tests/platform/audio/audio_test_support.hpp"
#include "tests/support/cd_image_fixture.hpp"
#include "tests/support/temp_root.hpp"
#include "tests/support/wav_file.hpp"

namespace zorbel::cd {
namespace {

using namespace std::chrono_literals;

// Samples in one sector, counting both channels of each frame, so an offset into the bin's samples
// is a sector count times this.
constexpr size_t kSectorSamples = kSampleFramesPerSector * 2;

class CdPlayerTest : public ::testing::Test {
protected:
    // Three tracks of 1 s, 1.5 s and 1 s.
    void SetUp() override {
        // At 75 sectors a second, 75, 113 and 75 sectors give 1 s, about 1.5 s and 1 s; with no
        // pregaps, track 2 begins 75 sectors into the bin.
        files = testing::writeCdImage(folder.path(), "disc", {{75}, {113}, {75}});
        drive = std::make_shared<CdDrive>("D:", CdDrive::Kind::Image, files.cueSheet.string());
    }
    void pumpFor(std::chrono::milliseconds time) {
        // The condition is never true, so this pumps for the whole time given.
        window::runUntil([] { return false; }, time);
    }

    testing::TempFolder folder;
    testing::CdImageFiles files;
    std::shared_ptr<CdDrive> drive;
};

TEST_F(CdPlayerTest, ATrackReachesTheWavOutputBitForBit) {
    audio::WavOutput output;
    CdPlayer player(drive);
    const Toc& toc = *player.toc();
    std::atomic<bool> finished{false};
    player.onEnded([&] { finished = true; });
    // The end address is track 3's first sector, so exactly track 2 is played, and the player
    // stops with its position on that sector.
    ASSERT_EQ(player.play(toc.track(2)->start, toc.track(3)->start), CdResult::Ok);
    EXPECT_EQ(player.mode(), CdMode::Playing);
    ASSERT_TRUE(window::runUntil([&] { return finished.load(); }, 5s));
    EXPECT_EQ(player.mode(), CdMode::Stopped);
    EXPECT_EQ(player.position(), toc.track(3)->start);
    pumpFor(100ms);
    // The engine is shut down before the file is read, so that the output holds all that was
    // played.
    audio::Engine::instance().shutdown();

    auto wav = testing::readWav(output.path());
    ASSERT_TRUE(wav);
    ASSERT_EQ(wav->sampleRate, 44100);
    ASSERT_EQ(wav->channels, 2);
    // The track is taken to begin at the first nonzero sample. That sample must start a frame (an
    // even index), the 113 sectors from there must equal the bin's track 2, and only silence may
    // follow.
    const auto first = std::find_if(wav->samples.begin(), wav->samples.end(), [](int16_t s) { return s != 0; });
    const size_t at = static_cast<size_t>(first - wav->samples.begin());
    const size_t count = 113 * kSectorSamples;
    ASSERT_EQ(at % 2, 0u);
    ASSERT_GE(wav->samples.size(), at + count);
    const auto track2 = files.binSamples.begin() + 75 * kSectorSamples;
    EXPECT_TRUE(std::equal(track2, track2 + static_cast<ptrdiff_t>(count), first));
    EXPECT_TRUE(std::all_of(first + static_cast<ptrdiff_t>(count), wav->samples.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(CdPlayerTest, PauseHoldsThePositionAndSeekStops) {
    CdPlayer player(drive);
    const Toc& toc = *player.toc();
    EXPECT_EQ(player.mode(), CdMode::Stopped);
    // A new player stands at 150, where track 1 begins after the two-second lead-in.
    EXPECT_EQ(player.position(), 150u);
    // With both ends empty, play runs from the current position to the end of the disc.
    ASSERT_EQ(player.play(std::nullopt, std::nullopt), CdResult::Ok);
    pumpFor(300ms);
    ASSERT_EQ(player.pause(), CdResult::Ok);
    EXPECT_EQ(player.mode(), CdMode::Paused);
    const uint32_t paused = player.position();
    // After 300 ms of pumping, the position must be past 200 ms of sectors (75 * 200 / 1000 = 15,
    // so above 165) and short of one second (below 225).
    EXPECT_GT(paused, 150u + 75 * 200 / 1000);
    EXPECT_LT(paused, 150u + 75);
    pumpFor(200ms);
    EXPECT_EQ(player.position(), paused);
    ASSERT_EQ(player.resume(), CdResult::Ok);
    EXPECT_EQ(player.mode(), CdMode::Playing);
    pumpFor(200ms);
    EXPECT_GT(player.position(), paused);

    // Seeking during playback stops it and moves the position without starting again.
    ASSERT_EQ(player.seek(toc.track(3)->start), CdResult::Ok);
    EXPECT_EQ(player.mode(), CdMode::Stopped);
    EXPECT_EQ(player.position(), toc.track(3)->start);
    EXPECT_EQ(player.seek(toc.leadOut), CdResult::Ok);
    // From the lead-out there is nothing left to play, yet play still returns Ok and the player
    // falls back to Stopped.
    EXPECT_EQ(player.play(std::nullopt, std::nullopt), CdResult::Ok);  // nothing left to play
    EXPECT_TRUE(window::runUntil([&] { return player.mode() == CdMode::Stopped; }, 1s));
    EXPECT_EQ(player.position(), toc.leadOut);
}

TEST_F(CdPlayerTest, RangesOutsideTheDiscAreRefused) {
    CdPlayer player(drive);
    const Toc& toc = *player.toc();
    struct Case {
        std::optional<uint32_t> from, to;
    };
    // These are refused in order: a start inside the lead-in, a start past the lead-out, an end
    // past it, and an end before the start.
    const Case cases[] = {{149, std::nullopt}, {toc.leadOut + 1, std::nullopt}, {200, toc.leadOut + 1}, {300, 200}};
    for (const Case& c : cases) EXPECT_EQ(player.play(c.from, c.to), CdResult::OutOfRange);
    EXPECT_EQ(player.seek(100), CdResult::OutOfRange);
    EXPECT_EQ(player.seek(toc.leadOut + 1), CdResult::OutOfRange);
    // Refused requests leave the player as it was.
    EXPECT_EQ(player.mode(), CdMode::Stopped);
}

TEST_F(CdPlayerTest, AnOpenDoorStopsPlayingAndTakesTheDiscAway) {
    CdPlayer player(drive);
    CdPlayer other(drive);  // a second opening of the same drive sees the same door
    ASSERT_EQ(player.play(player.toc()->track(2)->start, std::nullopt), CdResult::Ok);
    // The door is opened through the other player, and this one must notice it at once.
    ASSERT_EQ(other.openDoor(), CdResult::Ok);
    EXPECT_EQ(player.mode(), CdMode::Open);
    EXPECT_FALSE(player.mediaPresent());
    EXPECT_EQ(player.play(std::nullopt, std::nullopt), CdResult::NotReady);
    EXPECT_EQ(player.seek(150), CdResult::NotReady);
    ASSERT_EQ(player.closeDoor(), CdResult::Ok);
    EXPECT_EQ(player.mode(), CdMode::Stopped);
    EXPECT_TRUE(player.mediaPresent());
    // Closing the door loads the disc again and puts the position back at track 1's start.
    EXPECT_EQ(player.position(), 150u);

    // A drive of kind Empty has no disc, so there is no TOC, and the player reports NotReady
    // rather than Stopped.
    CdPlayer empty(std::make_shared<CdDrive>("F:", CdDrive::Kind::Empty, ""));
    EXPECT_EQ(empty.mode(), CdMode::NotReady);
    EXPECT_EQ(empty.toc(), nullptr);
    EXPECT_EQ(empty.play(std::nullopt, std::nullopt), CdResult::NotReady);
}

}  // namespace
}  // namespace zorbel::cd
