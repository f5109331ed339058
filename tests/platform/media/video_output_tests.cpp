// The player control's video frames: a small Ogg video (Theora picture, Vorbis sound) made by
// the test through the media framework, opened and played to WAV output.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/media/gst_handles.hpp"
#include "platform/media/media_player.hpp"
#include "platform/window/pump.hpp"
#include "tests/platform/audio/audio_test_support.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::media {
namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 96;
constexpr int kHeight = 64;

// Encodes `seconds` of a solid red picture at 10 frames a second with a tone beside it; false
// when the framework lacks an encoder for it (only the base plug-ins are needed).
bool writeVideo(const std::string& path, double seconds) {
    ensureGstreamer();
    const int frames = static_cast<int>(seconds * 10);
    const int soundBlocks = static_cast<int>(seconds * 44100 / 1024);
    const std::string description =
        "videotestsrc num-buffers=" + std::to_string(frames) + " pattern=red ! video/x-raw,width=" +
        std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
        ",framerate=10/1 ! theoraenc ! oggmux name=mux ! filesink location=\"" + path +
        "\" audiotestsrc num-buffers=" + std::to_string(soundBlocks) +
        " ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! vorbisenc ! mux.";
    GError* rawError = nullptr;
    GstElement* raw = gst_parse_launch(description.c_str(), &rawError);
    ErrorPtr error(rawError);
    if (!raw) return false;
    ElementPtr pipeline(GST_ELEMENT(gst_object_ref_sink(raw)));
    if (error) return false;  // an element is missing
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    BusPtr bus(gst_element_get_bus(pipeline.get()));
    MessagePtr done(gst_bus_timed_pop_filtered(bus.get(), 20 * GST_SECOND,
                                               static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    const bool written = done && GST_MESSAGE_TYPE(done.get()) == GST_MESSAGE_EOS;
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return written;
}

bool isRed(uint32_t pixel) {
    const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return red > 200 && green < 60 && blue < 60;
}

class VideoOutputTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    audio::WavOutput output;
    MediaPlayer player;
};

TEST_F(VideoOutputTest, FramesAtTheNaturalSizeFollowTheSound) {
    const std::string file = (folder / "clip.ogv").string();
    if (!writeVideo(file, 1.0)) GTEST_SKIP() << "the media framework cannot encode the test video";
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
