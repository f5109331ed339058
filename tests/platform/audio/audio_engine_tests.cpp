// The engine rendering to a WAV file in real time: streams, static voices, finished reports
// through the owner's queue, master gain, and the effect send.

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/audio/effect_slot.hpp"
#include "platform/audio/engine.hpp"
#include "platform/audio/pcm_buffer.hpp"
#include "platform/audio/stream.hpp"
#include "platform/audio/voice.hpp"
#include "platform/window/pump.hpp"
#include "tests/platform/audio/audio_test_support.hpp"
#include "tests/support/wav_file.hpp"

namespace zorbel::audio {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The rate at which sine and toneSamples generate their samples; most streams and buffers below
// also use it as their format rate.
constexpr int kRate = 22050;

// A 441 Hz sine of the given length and amplitude, rendered block by block.
RenderCallback sine(double seconds, double amplitude) {
    // The position is shared through a pointer, so every copy of the returned callback advances
    // one count.
    auto position = std::make_shared<size_t>(0);
    const auto total = static_cast<size_t>(seconds * kRate);
    // Writes up to frames stereo frames, with the same value on both sides, and returns how many
    // it wrote. For example, sine(0.5, ...) has 11025 frames in total; once they are used up,
    // calls return fewer than asked and then 0.
    return [=](int16_t* out, size_t frames) {
        size_t n = 0;
        for (; n < frames && *position < total; ++n, ++*position) {
            auto v = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * 441.0 * static_cast<double>(*position) / kRate));
            out[2 * n] = out[2 * n + 1] = v;
        }
        return n;
    };
}

// One channel of 441 Hz samples at amplitude 12000; for example, 0.2 s gives 4410 samples. Used to
// fill static buffers.
std::vector<int16_t> toneSamples(double seconds) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 441.0 * i / kRate));
    return s;
}

// Finished callbacks arrive through the window queue, so waiting pumps that queue through
// window::runUntil instead of sleeping.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5000ms) {
    return window::runUntil(done, timeout);
}

TEST(AudioEngineTest, StreamIsHeardForItsLengthAndReportsFinishedOnce) {
    WavOutput output;
    Engine& engine = Engine::instance();
    ASSERT_EQ(engine.output(), OutputKind::Wav);
    auto stream = engine.createStream({kRate, 2}, sine(0.5, 16000));
    ASSERT_TRUE(stream);
    int finished = 0;
    stream->onFinished([&] { ++finished; });
    const auto started = Clock::now();
    stream->play();
    EXPECT_TRUE(stream->playing());
    ASSERT_TRUE(waitFor([&] { return finished > 0; }));
    EXPECT_GE(Clock::now() - started, 450ms);  // real time, not as fast as possible
    EXPECT_FALSE(stream->playing());
    // Pumping another 100 ms gives a duplicate finished report time to arrive before the count is
    // checked.
    window::runUntil([] { return false; }, 100ms);
    EXPECT_EQ(finished, 1);
    // Every test shuts the engine down before it reads the WAV file back.
    engine.shutdown();

    auto wav = testing::readWav(output.path());
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->channels, 2);
    EXPECT_GT(wav->peak(), 8000);
    // Half a second of sine must sound for 0.5 s of output, within 50 ms either way.
    EXPECT_NEAR(wav->soundingSeconds(), 0.5, 0.05);
}

// Streams of one and of two channels at the output's own rate: at full master gain every sample
// reaches the output unchanged, a one-channel sample on both sides at its own level.
TEST(AudioEngineTest, StreamSamplesReachTheOutputBitForBitAtFullGain) {
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        WavOutput output;
        Engine& engine = Engine::instance();
        // A quarter second at 44100 Hz is 11025 frames; multiplying by the channel count gives the
        // number of samples.
        std::vector<int16_t> source(44100 / 4 * static_cast<size_t>(channels));
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<int16_t>(((i * 7919) % 60001) - 30000 + (i % 2 ? 1 : 0));
        auto position = std::make_shared<size_t>(0);
        auto stream = engine.createStream({44100, channels}, [&, position](int16_t* out, size_t frames) {
            // Copies at most frames * channels samples and returns whole frames. The last calls
            // return a short count and then 0.
            const size_t wanted = std::min(frames * static_cast<size_t>(channels), source.size() - *position);
            std::copy_n(source.begin() + static_cast<long>(*position), wanted, out);
            *position += wanted;
            return wanted / static_cast<size_t>(channels);
        });
        ASSERT_TRUE(stream);
        bool finished = false;
        stream->onFinished([&] { finished = true; });
        stream->play();
        ASSERT_TRUE(waitFor([&] { return finished; }));
        engine.shutdown();

        auto wav = testing::readWav(output.path());
        ASSERT_TRUE(wav);
        ASSERT_EQ(wav->channels, 2);
        size_t start = 0;
        while (start < wav->samples.size() && wav->samples[start] == 0) ++start;
        start &= ~size_t{1};
        const size_t frames = source.size() / static_cast<size_t>(channels);
        // The output after start must hold at least every source frame, or the loop below would
        // read past the samples.
        ASSERT_GE(wav->frames() - start / 2, frames);
        for (size_t f = 0; f < frames; ++f) {
            for (size_t side = 0; side < 2; ++side) {
                // With one channel both sides expect the same source sample; with two, side picks
                // the left or right sample of the frame.
                const int16_t expected = source[f * static_cast<size_t>(channels) + (channels == 2 ? side : 0)];
                ASSERT_EQ(wav->samples[start + 2 * f + side], expected) << "frame " << f << " side " << side;
            }
        }
    }
}

TEST(AudioEngineTest, StoppedStreamGoesSilentWithoutFinishedReport) {
    WavOutput output;
    auto stream = Engine::instance().createStream({kRate, 2}, sine(10, 16000));
    bool finished = false;
    stream->onFinished([&] { finished = true; });
    stream->play();
    window::runUntil([] { return false; }, 300ms);
    // About 300 ms of the ten-second sine plays before stop, hence the sounding time between 0.15
    // and 0.45 s checked below.
    stream->stop();
    window::runUntil([] { return false; }, 300ms);
    // Unlike running to the end, stop ends the stream without a finished report.
    EXPECT_FALSE(finished);
    Engine::instance().shutdown();
    auto wav = testing::readWav(output.path());
    ASSERT_TRUE(wav);
    EXPECT_LT(wav->soundingSeconds(), 0.45);
    EXPECT_GT(wav->soundingSeconds(), 0.15);
}

TEST(AudioEngineTest, StaticVoicePlaysOnceOrLoopsAndMasterGainScalesIt) {
    WavOutput output;
    Engine& engine = Engine::instance();
    const std::vector<int16_t> tone = toneSamples(0.2);
    auto buffer = engine.createBuffer({kRate, 1}, tone.data(), tone.size());
    ASSERT_TRUE(buffer);
    auto once = engine.createVoice(buffer);
    bool finished = false;
    once->onFinished([&] { finished = true; });
    // The gain is set before play, so the whole one-shot sound is scaled.
    engine.setMasterGain(0.5f);
    once->play();
    ASSERT_TRUE(waitFor([&] { return finished; }));

    auto looped = engine.createVoice(buffer);
    bool loopFinished = false;
    looped->onFinished([&] { loopFinished = true; });
    // play(true) loops. After 600 ms, three times the 0.2 s buffer, the voice is still playing and
    // has not reported finished.
    looped->play(true);
    window::runUntil([] { return false; }, 600ms);
    EXPECT_TRUE(looped->playing());
    EXPECT_FALSE(loopFinished);
    looped->stop();
    engine.setMasterGain(1.0f);
    engine.shutdown();

    auto wav = testing::readWav(output.path());
    ASSERT_TRUE(wav);
    // A centred mono source at half the master gain: well below the buffer's 12000.
    EXPECT_GT(wav->peak(), 2000);
    EXPECT_LT(wav->peak(), 7000);
}

TEST(AudioEngineTest, PitchShortensAndPanMovesTheSound) {
    WavOutput output;
    Engine& engine = Engine::instance();
    const std::vector<int16_t> tone = toneSamples(0.4);
    auto voice = engine.createVoice(engine.createBuffer({kRate, 1}, tone.data(), tone.size()));
    bool finished = false;
    voice->onFinished([&] { finished = true; });
    // Pitch 2 plays the 0.4 s tone in about 0.2 s, hence under 350 ms of wall time and about 0.2 s
    // of sound in the file.
    voice->setPitch(2.0f);
    voice->setPan(-1.0f);
    const auto started = Clock::now();
    voice->play();
    ASSERT_TRUE(waitFor([&] { return finished; }));
    EXPECT_LT(Clock::now() - started, 350ms);
    engine.shutdown();
    auto wav = testing::readWav(output.path());
    ASSERT_TRUE(wav);
    EXPECT_NEAR(wav->soundingSeconds(), 0.2, 0.05);
    int left = 0, right = 0;
    for (size_t i = 0; i + 1 < wav->samples.size(); i += 2) {
        left = std::max(left, std::abs(static_cast<int>(wav->samples[i])));
        right = std::max(right, std::abs(static_cast<int>(wav->samples[i + 1])));
    }
    // Pan -1 puts the sound on the left side, so the left peak must be more than four times the
    // right.
    EXPECT_GT(left, 4 * right);
}

TEST(AudioEngineTest, EchoSendLeavesATailAfterTheSound) {
    WavOutput output;
    Engine& engine = Engine::instance();
    ASSERT_TRUE(engine.effectsAvailable());
    auto echo = engine.createEffectSlot(EffectType::Echo);
    ASSERT_TRUE(echo);
    EXPECT_TRUE(echo->setParameter(AL_ECHO_DELAY, 0.2f));
    EXPECT_TRUE(echo->setParameter(AL_ECHO_FEEDBACK, 0.5f));
    EXPECT_FALSE(echo->setParameter(AL_ECHO_DELAY, 5.0f));  // outside the effect's range
    auto stream = engine.createStream({kRate, 2}, sine(0.2, 16000));
    stream->setEffect(echo);
    bool finished = false;
    stream->onFinished([&] { finished = true; });
    stream->play();
    ASSERT_TRUE(waitFor([&] { return finished; }));
    // The extra 800 ms after the 0.2 s sound leaves room for the repeats delayed by 0.2 s. Sound
    // lasting beyond 0.5 s can only come from that tail.
    window::runUntil([] { return false; }, 800ms);
    engine.shutdown();
    auto wav = testing::readWav(output.path());
    ASSERT_TRUE(wav);
    EXPECT_GT(wav->soundingSeconds(), 0.5);
}

TEST(AudioEngineTest, BadFormatsAreRefusedAndObjectsOutliveTheEngine) {
    WavOutput output;
    Engine& engine = Engine::instance();
    int16_t s[4] = {};
    // Three channels and a sample count of 0 are refused, as is a stream with rate 0 below.
    EXPECT_FALSE(engine.createBuffer({kRate, 3}, s, 1));
    EXPECT_FALSE(engine.createBuffer({kRate, 1}, s, 0));
    EXPECT_FALSE(engine.createStream({0, 2}, sine(1, 1)));
    auto stream = engine.createStream({kRate, 2}, sine(1, 1000));
    stream->play();
    engine.shutdown();
    // Silent and harmless once the engine is gone.
    stream->setGain(0.5f);
    stream->play();
    // After shutdown, play leaves the stream not playing, and stop is still accepted.
    EXPECT_FALSE(stream->playing());
    stream->stop();
}

TEST(AudioEngineTest, NoOutputStillPlaysInRealTime) {
    Engine::instance().shutdown();  // the tests run with ZORBEL_AUDIO_OUTPUT=none
    Engine& engine = Engine::instance();
    ASSERT_EQ(engine.output(), OutputKind::None);
    auto stream = engine.createStream({kRate, 2}, sine(0.3, 1000));
    bool finished = false;
    stream->onFinished([&] { finished = true; });
    const auto started = Clock::now();
    stream->play();
    ASSERT_TRUE(waitFor([&] { return finished; }));
    // Even without an output, 0.3 s of sound takes at least 280 ms, so streams run at the real
    // rate and not as fast as possible.
    EXPECT_GE(Clock::now() - started, 280ms);
}

}  // namespace
}  // namespace zorbel::audio
