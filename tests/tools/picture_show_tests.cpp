// ToolsC.ShowPictureCentered: the window, its place and size, and each way the show ends
// (timer, click, Escape, the window manager's close), also for pictures that cannot be read.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/window/find_window.hpp"
#include "platform/window/input.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/owned_window.hpp"
#include "platform/window/screen.hpp"
#include "platform/window/send.hpp"
#include "platform/window/timer.hpp"
#include "platform/window/window.hpp"
#include "platform/window/window_state.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/picture_fixtures.hpp"
#include "tests/support/temp_root.hpp"
#include "tools/tools_c.hpp"

namespace zorbel::tools {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Writes a 24-bit BMP named "picture.bmp" into the folder, with every pixel byte set to 0x80, and
// returns its path. Each call overwrites the file left by the previous call.
std::string writeBmp(const zorbel::testing::TempFolder& folder, int32_t width, int32_t height) {
    zorbel::testing::BmpSpec spec;
    spec.width = width, spec.height = height, spec.bitCount = 24;
    // Each row is rounded up to a multiple of 4 bytes. For a width of 101, 303 becomes 304 bytes,
    // and 50 rows give 15200 pixel bytes.
    spec.pixels.assign(static_cast<size_t>((width * 3 + 3) & ~3) * height, 0x80);
    const auto bytes = zorbel::testing::bmpFile(spec);
    const auto file = folder / "picture.bmp";
    zorbel::testing::writeFile(file, std::string(bytes.begin(), bytes.end()));
    return file.string();
}

// Waits on another thread for the show's window to be visible, notes where it is, then acts
// on it; the test's thread meanwhile runs the show.
class ShowWatcher {
public:
    using Action = std::function<void(window::WindowHandle)>;
    // The thread starts inside the constructor, so the show must be started after the watcher is
    // built. Because thread_ is declared last, the other members are set before the thread can use
    // `this`.
    ShowWatcher(Action action, std::chrono::milliseconds delay)
        : thread_([this, action, delay] { watch(action, delay); }) {}
    // Joining makes the watcher's scope wait for the action to finish. If the window never shows,
    // this waits for the watch to give up, up to 10 seconds.
    ~ShowWatcher() { thread_.join(); }
    window::WindowRect rect() const { return rect_; }
    // Whether the window was seen visible; its rectangle is known from then on.
    bool seen() const { return seen_; }

private:
    // Polls every 2 ms, for at most 10 seconds, for a visible window found by "frmShowPicture".
    // The show itself runs on the test's thread.
    void watch(const Action& action, std::chrono::milliseconds delay) {
        const auto deadline = Clock::now() + 10s;
        while (Clock::now() < deadline) {
            handle_ = window::findWindow("frmShowPicture", std::nullopt);
            if (handle_ && window::isWindowVisible(handle_)) break;
            std::this_thread::sleep_for(2ms);
        }
        // If the window was not visible in time, this returns without acting and leaves seen_
        // false, so the test fails its check instead of hanging.
        if (!handle_ || !window::isWindowVisible(handle_)) return;
        // rect_ is written before the atomic seen_ is stored, so a reader that sees seen() true
        // also sees this rectangle.
        rect_ = window::windowScreenRect(handle_);
        seen_ = true;
        // The delay lets the show start waiting before the action reaches it; a null action only
        // observes.
        std::this_thread::sleep_for(delay);
        if (action) action(handle_);
    }

    window::WindowHandle handle_ = window::kNoWindow;
    window::WindowRect rect_;
    // Written on the watcher's thread and read on the test's thread.
    std::atomic<bool> seen_ = false;
    std::thread thread_;
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class PictureShowTest : public ::testing::Test {
protected:
    // A 1024 by 768 screen; the centred positions expected below are computed from these two
    // numbers.
    void SetUp() override { window::setVirtualScreen({1024, 768, 32, 60}); }
    zorbel::testing::TempFolder folder;
    // A fresh ToolsC for each test.
    Ref<ToolsC> tools = makeRef<ToolsC>();
};

TEST_F(PictureShowTest, CentredWindowOfThePicturesSizeClosedByTheTimer) {
    const std::string picture = writeBmp(folder, 101, 50);
    ShowWatcher watcher(nullptr, 0ms);
    const auto start = Clock::now();
    // The arguments are picture, sound, seconds, allowCanceling and modal, as the Case fields
    // below name them. Nothing acts on the window here, so only the 1-second timer can end the
    // show.
    tools->ShowPictureCentered(picture, "", 1, true, false);
    EXPECT_GE(secondsSince(start), 0.9);
    EXPECT_LT(secondsSince(start), 5.0);
    ASSERT_TRUE(watcher.seen());
    // The window has exactly the picture's size and is centred: (1024 - 101) / 2 = 461 after
    // truncation, and (768 - 50) / 2 = 359.
    EXPECT_EQ(watcher.rect(), (window::WindowRect{461, 359, 101, 50}));
    EXPECT_EQ(window::findWindow("frmShowPicture", std::nullopt), window::kNoWindow) << "the window is unloaded";
}

TEST_F(PictureShowTest, EachWayTheUserEndsTheShow) {
    const std::string picture = writeBmp(folder, 20, 20);
    struct Case {
        const char* name;
        int32_t seconds;
        bool allowCanceling, modal;
        ShowWatcher::Action action;
        double atLeast, below;
    };
    const auto click = [](window::WindowHandle w) { window::deliverClick(w, 5, 5); };
    const auto escape = [](window::WindowHandle w) { window::deliverKey(w, 27); };
    const auto otherKey = [](window::WindowHandle w) { window::deliverKey(w, 'A'); };
    const auto close = [](window::WindowHandle w) { window::deliverClose(w); };
    // A lower bound of 0.9 means the action must not end the show. A 30-second timer with an upper
    // bound of 5 means the action must end it. With 0 seconds a click ends the show even when
    // allowCanceling is false, and modal shows end by Escape whatever the seconds are.
    const Case cases[] = {
        {"click before the timer", 30, true, false, click, 0.0, 5.0},
        {"escape before the timer", 30, true, false, escape, 0.0, 5.0},
        {"click not allowed: the timer ends it", 1, false, false, click, 0.9, 5.0},
        {"other keys do nothing", 1, true, false, otherKey, 0.9, 5.0},
        {"no timer, no sound: canceling is allowed again", 0, false, false, click, 0.0, 5.0},
        {"modal ignores the seconds and allows canceling", 30, false, true, escape, 0.0, 5.0},
        {"the window manager's close", 30, false, false, close, 0.0, 5.0},
    };
    for (const Case& c : cases) {
        // Built inside the loop, so each case's watcher is joined before the next show starts.
        ShowWatcher watcher(c.action, 100ms);
        const auto start = Clock::now();
        tools->ShowPictureCentered(picture, "", c.seconds, c.allowCanceling, c.modal);
        const double elapsed = secondsSince(start);
        EXPECT_TRUE(watcher.seen()) << c.name;
        EXPECT_GE(elapsed, c.atLeast) << c.name;
        EXPECT_LT(elapsed, c.below) << c.name;
    }
}

TEST_F(PictureShowTest, MissingDamagedAndHugePictures) {
    const auto start = Clock::now();
    // With 0 seconds and canceling allowed, a shown window would wait for the user. Returning
    // within 1 second therefore shows that no window was opened.
    tools->ShowPictureCentered((folder / "missing.bmp").string(), "", 0, true, false);
    EXPECT_LT(secondsSince(start), 1.0) << "a missing picture shows nothing";
    EXPECT_EQ(window::findWindow("frmShowPicture", std::nullopt), window::kNoWindow);

    struct Case {
        const char* name;
        std::string bytes;
    };
    zorbel::testing::BmpSpec huge;
    // Only the header claims 100000 by 100000 pixels; spec.pixels is left empty.
    huge.width = 100000, huge.height = 100000, huge.bitCount = 24;
    const auto hugeBytes = zorbel::testing::bmpFile(huge);
    const Case cases[] = {
        {"damaged", "BM\x10\x00garbage"},
        {"empty", ""},
        {"huge", std::string(hugeBytes.begin(), hugeBytes.end())},
    };
    for (const Case& c : cases) {
        const auto file = folder / "bad.bmp";
        zorbel::testing::writeFile(file, c.bytes);
        // With 0 seconds, only the click ends these shows.
        ShowWatcher watcher([](window::WindowHandle w) { window::deliverClick(w, 1, 1); }, 50ms);
        tools->ShowPictureCentered(file.string(), "", 0, true, false);
        ASSERT_TRUE(watcher.seen()) << c.name;
        // Unlike a missing file, an unreadable one still shows a 100 by 100 window: (1024 - 100) /
        // 2 = 462 and (768 - 100) / 2 = 334.
        EXPECT_EQ(watcher.rect(), (window::WindowRect{462, 334, 100, 100})) << c.name << ": an empty picture box";
    }
}

TEST_F(PictureShowTest, AWindowDestroyedDuringTheShowEndsIt) {
    // A timer of the host on the same thread destroys the show's window while the show waits.
    const std::string picture = writeBmp(folder, 8, 8);
    window::OwnedWindow host(window::WindowOptions{
        "HostWindow", "", {}, window::kNoWindow, [](window::WindowHandle w, uint32_t message, intptr_t, intptr_t) {
            if (message == window::WM_TIMER) {
                // This runs on the test's thread while ShowPictureCentered waits, so the show's
                // wait must dispatch this thread's timer messages.
                if (auto show = window::findWindow("frmShowPicture", std::nullopt)) window::destroyWindow(show);
                // Killing the timer makes it fire only once.
                window::killTimer(w, 1);
            }
            return intptr_t{0};
        }});
    window::setTimer(host.get(), 1, 100);
    const auto start = Clock::now();
    // With 30 seconds and no canceling, only the destruction can end the show within 5 seconds.
    tools->ShowPictureCentered(picture, "", 30, false, false);
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_EQ(window::findWindow("frmShowPicture", std::nullopt), window::kNoWindow);
}

// A 2 x 2 icon of 8 bits: top row two black pixels; bottom row a transparent pixel whose
// colour is red (so the background shows inverted there) and a black one.
// Appends a little-endian number of `bytes` bytes.
void put(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

std::string iconFile() {
    std::string image;
    // The height of 4 counts the colour rows and the mask rows together.
    for (uint32_t field : {40u, 2u, 4u}) put(image, field, 4);  // size, width, height of both images
    put(image, 1, 2), put(image, 8, 2);                         // planes, bits
    // Compression, image size, both resolutions and both colour counts are all zero.
    for (int i = 0; i < 6; ++i) put(image, 0, 4);
    // 256 palette entries, with only entry 1 red (0xFF0000, blue byte first in the file); all
    // others are black.
    for (int i = 0; i < 256; ++i) put(image, i == 1 ? 0xFF0000 : 0, 4);
    // Each row holds 2 index bytes padded to 4. The bottom row uses indices 1 (red) and 2 (black);
    // the top row uses 3 and 4, both black.
    image += std::string("\x01\x02\0\0\x03\x04\0\0", 8);  // colour rows, bottom first
    // Mask rows are one bit per pixel, padded to 4 bytes. The high bit 0x80 of the first (bottom)
    // row marks the bottom-left pixel.
    image += std::string("\x80\0\0\0\0\0\0\0", 8);        // mask rows: bottom-left transparent
    std::string file;
    put(file, 0, 2), put(file, 1, 2), put(file, 1, 2);  // reserved, type icon, one image
    file += std::string("\x02\x02\0\0", 4);             // 2 x 2, no palette count
    // Planes 1, 8 bits, the image's byte count, and its offset 22 (6 bytes of directory plus one
    // 16-byte entry).
    put(file, 1, 2), put(file, 8, 2), put(file, static_cast<uint32_t>(image.size()), 4), put(file, 22, 4);
    return file + image;
}

TEST_F(PictureShowTest, IconsKeepTheirTransparentPixels) {
    const auto file = folder / "picture.ico";
    zorbel::testing::writeFile(file, iconFile());
    std::array<uint32_t, 4> seen{};
    // A host timer on the show's thread reads the painted window, then ends the show.
    window::OwnedWindow host(window::WindowOptions{
        "HostWindow", "", {}, window::kNoWindow, [&](window::WindowHandle w, uint32_t message, intptr_t, intptr_t) {
            if (message != window::WM_TIMER) return intptr_t{0};
            if (auto show = window::findWindow("frmShowPicture", std::nullopt)) {
                auto surface = window::windowSurface(show);
                // These are the pixels in the order (0,0), (1,0), (0,1), (1,1): the top row, then
                // the bottom row.
                seen = {surface->pixel(0, 0), surface->pixel(1, 0), surface->pixel(0, 1), surface->pixel(1, 1)};
                // Posting the close message ends this show, which has no timer.
                window::postMessage(show, window::WM_CLOSE);
            }
            window::killTimer(w, 1);
            return intptr_t{0};
        }});
    window::setTimer(host.get(), 1, 200);
    tools->ShowPictureCentered(file.string(), "", 0, false, false);
    // The transparent pixel shows the background XOR its colour: 0xF0F0F0 ^ 0xFF0000 = 0x0FF0F0,
    // which gives 0xFF0FF0F0 once alpha is added.
    const uint32_t inverted = 0xFF000000u | (0xF0F0F0u ^ 0xFF0000u);  // button face XOR red
    EXPECT_EQ(seen, (std::array<uint32_t, 4>{0xFF000000u, 0xFF000000u, inverted, 0xFF000000u}));
}

TEST_F(PictureShowTest, SecondsBeyondTheTimerAreAnOverflow) {
    const std::string picture = writeBmp(folder, 4, 4);
    // Counted in milliseconds, 2147484 seconds is 2147484000, just past 2147483647, the largest
    // signed 32-bit value. 2147483 seconds would stay below it.
    EXPECT_EQ(zorbel::testing::errorOf([&] { tools->ShowPictureCentered(picture, "", 2147484, true, false); }),
              err::kOverflow);
    // The window is gone even when the call ends in an error.
    EXPECT_EQ(window::findWindow("frmShowPicture", std::nullopt), window::kNoWindow) << "the window is unloaded";
}

TEST_F(PictureShowTest, ASoundThatCannotPlayEndsTheShowAtOnce) {
    const std::string picture = writeBmp(folder, 4, 4);
    const auto sound = folder / "sound.wav";
    zorbel::testing::writeFile(sound, "not a wave file");
    const auto start = Clock::now();
    // No watcher acts and canceling would wait for the user, so only the failing sound can end
    // this show within 5 seconds.
    tools->ShowPictureCentered(picture, sound.string(), 0, true, false);
    EXPECT_LT(secondsSince(start), 5.0);
}

}  // namespace
}  // namespace zorbel::tools
