// The player control's video frames: a small Ogg video (Theora picture, Vorbis sound) made by
// the test through the media framework, opened and played to WAV output.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/media/media_player.hpp"
#include "platform/window/pump.hpp"
#include "tests/platform/audio/audio_test_support.hpp"
#include "tests/support/temp_root.hpp"
#include "tests/support/video_fixture.hpp"

namespace zorbel::media {
namespace {

using namespace std::chrono_literals;
using testing::isRed;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

class VideoOutputTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    audio::WavOutput output;
    MediaPlayer player;
};

TEST_F(VideoOutputTest, FramesAtTheNaturalSizeFollowTheSound) {
    const std::string file = (folder / "clip.ogv").string();
    if (!testing::writeVideo(file, {kWidth, kHeight, 1.0, "red"})) GTEST_SKIP() << "the media framework cannot encode the test video";
    int frameReports = 0, ends = 0;
    player.setEvents({[&] { ++ends; }, nullptr, nullptr, nullptr, nullptr});
    player.onVideoFrame([&] { ++frameReports; });
    ASSERT_TRUE(player.open(file)) << player.lastError().text;

    // The first picture is there as soon as the file is open, before it plays.
    std::optional<VideoFrame> first = player.videoFrame();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, kWidth);
    EXPECT_EQ(first->height, kHeight);
    ASSERT_EQ(first->pixels.size(), static_cast<size_t>(kWidth * kHeight));
    EXPECT_TRUE(isRed(first->pixels[0])) << std::hex << first->pixels[0];
    EXPECT_TRUE(isRed(first->pixels[kWidth * kHeight / 2 + kWidth / 2]));
    EXPECT_EQ(first->pixels[0] >> 24, 0u);
    EXPECT_NEAR(first->position, 0.0, 0.01);

    player.play();
    ASSERT_TRUE(window::runUntil([&] { return ends > 0; }, 10s));
    // The pictures moved on with the sound, one report per pump at most.
    EXPECT_GE(frameReports, 3);
    std::optional<VideoFrame> last = player.videoFrame();
    ASSERT_TRUE(last);
    EXPECT_NEAR(last->position, 0.9, 0.11);
    EXPECT_EQ(last->width, kWidth);

    player.close();
    EXPECT_FALSE(player.videoFrame());
}

}  // namespace
}  // namespace zorbel::media
