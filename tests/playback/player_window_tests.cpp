// The player window of a file with video: sized from the picture's natural size, painted with
// the current picture while the file plays.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/window/pump.hpp"
#include "platform/window/window_state.hpp"
#include "playback/media_file.hpp"
#include "tests/playback/media_file_test_support.hpp"
#include "tests/support/temp_root.hpp"
#include "tests/support/video_fixture.hpp"

namespace zorbel::playback {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The frame of the window around the control's area.
constexpr int32_t kFrameWidth = 9, kFrameHeight = 6;

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        window::runUntil(done, 5ms);
    }
    return true;
}

struct ClipCase {
    testing::VideoClip clip;
    bool (*hasColour)(unsigned pixel);
};

class PlayerWindowVideoTest : public ::testing::TestWithParam<ClipCase> {
protected:
    testing::TempFolder folder;
    Ref<MediaFile> file = makeRef<MediaFile>();
};

TEST_P(PlayerWindowVideoTest, TheWindowTakesThePicturesSizeAndShowsIt) {
    const ClipCase& c = GetParam();
    // The player control claims the file by its name and reads its content whatever the name.
    const std::string path = (folder / "clip.avi").string();
    if (!testing::writeVideo(path, c.clip)) GTEST_SKIP() << "the media framework cannot encode the test video";
    testing::EventLog events(*file);
    ASSERT_EQ(file->OpenFile(path), 1);
    const window::WindowHandle player = file->playerWindowHandle();
    const int32_t width = c.clip.width + kFrameWidth, height = c.clip.height + kFrameHeight;
    ASSERT_TRUE(pumpUntil([&] { return window::windowRect(player).width == width; }));
    EXPECT_EQ(window::windowRect(player),
              (window::WindowRect{(1024 - width) / 2, (768 - height) / 2, width, height}));

    // Every pixel of the picture shows at the top-left corner; the frame around it does not.
    auto showsPicture = [&] {
        const std::shared_ptr<window::Surface> surface = window::windowSurface(player);
        for (const auto& [x, y] : {std::pair{0, 0}, {c.clip.width - 1, c.clip.height - 1}, {c.clip.width / 2, 5}})
            if (!c.hasColour(surface->pixel(x, y)) || surface->pixel(x, y) >> 24 != 0xFF) return false;
        return !c.hasColour(surface->pixel(width - 1, height - 1));
    };
    file->Play();
    ASSERT_TRUE(pumpUntil([&] { return events.count("EndOfMedia") > 0; }));
    window::runUntil([] { return false; }, 20ms);  // the last picture's paint
    EXPECT_EQ(window::windowRect(player).height, height);
    EXPECT_TRUE(showsPicture()) << std::hex << window::windowSurface(player)->pixel(0, 0);

    // A sound file opened next shows the control's panel again.
    const std::filesystem::path sound = folder / "after.wav";
    testing::writeFile(sound, testing::wavBytes(testing::noise(testing::kRate / 10), 2));
    file->CloseFile();
    ASSERT_EQ(file->OpenFile(sound.string()), 1);
    const window::WindowHandle panel = file->playerWindowHandle();
    window::runUntil([] { return false; }, 20ms);
    EXPECT_EQ(window::windowRect(panel).width, PlayerWindow::kPanelWidth + kFrameWidth);
    EXPECT_EQ(window::windowRect(panel).height, PlayerWindow::kPanelHeight + kFrameHeight);
    EXPECT_FALSE(c.hasColour(window::windowSurface(panel)->pixel(0, 0)));
}

INSTANTIATE_TEST_SUITE_P(Clips, PlayerWindowVideoTest,
                         ::testing::Values(ClipCase{{96, 64, 0.6, "blue"}, &testing::isBlue},
                                           ClipCase{{160, 120, 0.6, "red"}, &testing::isRed}));

}  // namespace
}  // namespace zorbel::playback
