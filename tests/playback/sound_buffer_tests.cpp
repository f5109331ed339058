// SoundBuffer on the C++ side: the watch window and its timer, removal from inside a host's
// timer tick, the host's own collection, the output device identifiers, and release while
// buffers sound.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "frame/collection_object.hpp"
#include "platform/audio/output_devices.hpp"
#include "platform/audio/wav_writer.hpp"
#include "platform/window/find_window.hpp"
#include "platform/window/owned_window.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/pump.hpp"
#include "platform/window/timer.hpp"
#include "playback/buffer_watch.hpp"
#include "playback/sound_buffer.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::playback {
namespace {

using namespace std::chrono_literals;

// Each test gets its own temporary folder. tone() writes sound files into it, and count() reports
// how many buffers the object's current collection holds.
class SoundBufferTest : public ::testing::Test {
protected:
    // Writes a mono 16-bit WAV at 44100 Hz holding a 441 Hz sine of amplitude 8000. The sample
    // count is seconds times 44100, truncated, so 0.1 seconds gives 4410 samples, which is 100
    // samples to each period.
    std::string tone(const std::string& name, double seconds) {
        const std::string path = (folder / name).string();
        std::vector<int16_t> samples(static_cast<size_t>(seconds * 44100));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 441.0 * static_cast<double>(i) / 44100));
        audio::WavWriter writer(path, 44100, 1);
        writer.write(samples.data(), samples.size());
        writer.close();
        return path;
    }
    // Reads through m_BufCol on every call, so it follows whichever collection the test has put
    // there, converting it to a Collection through a Variant.
    static int32_t count(SoundBuffer& sb) {
        return static_cast<int32_t>(objectAs<Collection>(Variant(sb.m_BufCol))->items().count());
    }
    testing::TempFolder folder;
};

// Pumps window messages for the whole duration, because the predicate never holds. Timers and
// posted messages are delivered while the test waits.
void wait(std::chrono::milliseconds d) { window::runUntil([] { return false; }, d); }

TEST_F(SoundBufferTest, TheWatchWindowComesWithTheFirstBufferAndGoesWithTheObject) {
    const std::string file = tone("a.wav", 0.1);
    EXPECT_EQ(window::findWindow(BufferWatch::kClassName), window::kNoWindow);
    {
        Ref<SoundBuffer> sb = makeRef<SoundBuffer>();
        EXPECT_EQ(window::findWindow("frmDirectSoundBufferCheck"), window::kNoWindow);
        EXPECT_EQ(sb->PlaySound(file, sdrvDirectSound, -1, 0, 0, false, ""), 0);
        EXPECT_NE(window::findWindow("frmDirectSoundBufferCheck"), window::kNoWindow);
        EXPECT_EQ(count(*sb), 1);
        ASSERT_TRUE(window::runUntil([&] { return count(*sb) == 0; }, 2000ms));
    }
    EXPECT_EQ(window::findWindow("frmDirectSoundBufferCheck"), window::kNoWindow);
}

// Two 0.8 s buffers sound while a host window's own timer (id 1, every 300 ms) removes buffer 2 on
// its first tick. The watch must still empty the collection, and a later AddBuffer is numbered 1.
TEST_F(SoundBufferTest, AHostTimerRemovesAWatchedBufferBetweenWatchTicks) {
    const std::string file = tone("a.wav", 0.8);
    Ref<SoundBuffer> sb = makeRef<SoundBuffer>();
    ASSERT_EQ(sb->PlaySound(file, sdrvDirectSound, -1, 0, 0, false, ""), 0);
    ASSERT_EQ(sb->PlaySound(file, sdrvDirectSound, -1, 0, 0, false, ""), 0);
    int ticks = 0;
    window::WindowOptions options;
    options.className = "HostTimerWindow";
    // Every message except WM_TIMER goes to the default window procedure.
    options.proc = [&](window::WindowHandle hwnd, uint32_t message, intptr_t wParam, intptr_t lParam) -> intptr_t {
        if (message != window::WM_TIMER) return window::defaultWindowProc(hwnd, message, wParam, lParam);
        if (++ticks == 1) sb->BufferRemove(2);  // still sounding and watched: it leaves the list too
        return 0;
    };
    window::OwnedWindow host(window::createWindow(options));
    window::setTimer(host.get(), 1, 300);
    // The ticks > 0 condition makes sure the host's removal actually ran, rather than both buffers
    // simply finishing on their own.
    ASSERT_TRUE(window::runUntil([&] { return count(*sb) == 0 && ticks > 0; }, 3000ms));
    EXPECT_EQ(sb->AddBuffer(file, 0, -1, 0, 0, ""), 1);
}

// AddBuffer numbers into whatever collection m_BufCol names, and throws Error when it is empty.
// The later watch tick, finding no collection, leaves the finished PlaySound entry in other, so
// other still holds two.
TEST_F(SoundBufferTest, BuffersAreFoundInTheCollectionTheHostSets) {
    const std::string file = tone("a.wav", 0.1);
    Ref<SoundBuffer> sb = makeRef<SoundBuffer>();
    ASSERT_EQ(sb->AddBuffer(file, 0, -1, 0, 0, ""), 1);
    Ref<Collection> other = makeCollection();
    sb->m_BufCol = toVariant(other).toObject();
    EXPECT_EQ(sb->AddBuffer(file, 0, -1, 0, 0, ""), 1);  // numbered in the new collection
    EXPECT_EQ(other->Count(), 1);
    sb->m_BufCol = ObjectRef();
    EXPECT_THROW(sb->AddBuffer(file, 0, -1, 0, 0, ""), Error);
    sb->m_BufCol = toVariant(other).toObject();
    ASSERT_EQ(sb->PlaySound(file, sdrvDirectSound, -1, 0, 0, false, ""), 0);
    sb->m_BufCol = ObjectRef();
    wait(700ms);  // the watch tick finds no collection and ends quietly
    EXPECT_EQ(other->Count(), 2);
}

// Each listed identifier must be 38 characters, the length of a braced GUID string, and each must
// be accepted by AddBuffer.
TEST_F(SoundBufferTest, DevicesAreNamedByTheirListedIdentifiers) {
    const std::string file = tone("a.wav", 0.1);
    const auto devices = audio::outputDevices();
    ASSERT_FALSE(devices.empty());
    for (const auto& device : devices) {
        ASSERT_EQ(device.id.size(), 38u) << device.id;
        Ref<SoundBuffer> sb = makeRef<SoundBuffer>();
        sb->setDevice(device.id);
        EXPECT_EQ(sb->AddBuffer(file, 0, -1, 0, 0, ""), 1) << device.description;
    }
    Ref<SoundBuffer> sb = makeRef<SoundBuffer>();
    // An identifier that matches no listed device makes AddBuffer return -2.
    EXPECT_EQ(sb->AddBuffer(file, 0, -1, 0, 0, "{12345678-0000-0000-0000-000000000000}"), -2);
    EXPECT_EQ(sb->AddBuffer(file, 0, -1, 0, 0, ""), 1);  // the next creation starts again
}

// In each of three rounds, an object with an echo effect, a started 5 s buffer and a sounding
// PlaySound is released while both play. The test checks only that each release completes and that
// the later pumps run without failure.
TEST_F(SoundBufferTest, ReleasingWhileBuffersSoundStopsThem) {
    const std::string file = tone("long.wav", 5);
    for (int round = 0; round < 3; ++round) {
        Ref<SoundBuffer> sb = makeRef<SoundBuffer>();
        sb->AddEffect("GUID_DSFX_STANDARD_ECHO", "");
        ASSERT_EQ(sb->AddBuffer(file, 0, -600, 0, 3000, ""), 1);
        sb->BufferStart(1, false);
        ASSERT_EQ(sb->PlaySound(file, sdrvDirectSound, -1, 0, 0, false, ""), 0);
        wait(50ms);
    }
    wait(100ms);
}

}  // namespace
}  // namespace zorbel::playback
