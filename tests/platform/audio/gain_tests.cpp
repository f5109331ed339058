// The per-channel gain ramp, and the engine's master gain applied after mixing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/audio/engine.hpp"
#include "platform/audio/gain_ramp.hpp"
#include "platform/audio/stream.hpp"
#include "platform/window/pump.hpp"
#include "tests/platform/audio/audio_test_support.hpp"
#include "tests/support/wav_file.hpp"

namespace zorbel::audio {
namespace {

using namespace std::chrono_literals;

std::vector<int16_t> noise(size_t frames, int channels) {
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    uint32_t state = 12345;
    for (int16_t& s : samples) {
        state = state * 1103515245u + 12345u;
        s = static_cast<int16_t>(state >> 16);
    }
    return samples;
}

TEST(GainRampTest, UnityLeavesSamplesBitForBit) {
    GainRamp ramp;
    const std::vector<int16_t> original = noise(1000, 2);
    std::vector<int16_t> samples = original;
    ramp.apply(samples.data(), 1000, 2, {1.0f, 1.0f});
    EXPECT_EQ(samples, original);
}

TEST(GainRampTest, SettlesOnTheGainPerChannelAndRoundsToNearest) {
    GainRamp ramp;
    std::vector<int16_t> warmup = noise(GainRamp::kRampFrames, 2);
    ramp.apply(warmup.data(), GainRamp::kRampFrames, 2, {0.5f, 0.25f});
    const std::vector<int16_t> original = noise(500, 2);
    std::vector<int16_t> samples = original;
    ramp.apply(samples.data(), 500, 2, {0.5f, 0.25f});
    for (size_t i = 0; i < 500; ++i) {
        EXPECT_EQ(samples[2 * i], std::lrint(original[2 * i] * 0.5)) << i;
        EXPECT_EQ(samples[2 * i + 1], std::lrint(original[2 * i + 1] * 0.25)) << i;
    }
}

TEST(GainRampTest, AChangeGlidesWithoutAJumpAndEndsExactly) {
    GainRamp ramp;
    const size_t frames = 3 * GainRamp::kRampFrames;
    std::vector<int16_t> samples(frames * 2, 20000);
    // Split across calls: the ramp keeps going from one block to the next.
    ramp.apply(samples.data(), 100, 2, {0.0f, 0.0f});
    ramp.apply(samples.data() + 200, frames - 100, 2, {0.0f, 0.0f});
    const int maxStep = 20000 / static_cast<int>(GainRamp::kRampFrames) + 2;
    int previous = 20000;
    for (size_t i = 0; i < frames; ++i) {
        EXPECT_LE(previous - samples[2 * i], maxStep) << i;
        EXPECT_LE(samples[2 * i], previous) << i;
        previous = samples[2 * i];
    }
    EXPECT_EQ(samples[2 * (GainRamp::kRampFrames - 1)], 0);
    EXPECT_EQ(samples.back(), 0);
}

// A sound that starts right after the gain was lowered in silence (a fade that begins with the
// volume at 0 and then starts playing) must not be heard at the old gain for the ramp's length.
TEST(GainRampTest, AChangeAfterSilenceAppliesFromTheFirstFrame) {
    GainRamp ramp;
    std::vector<int16_t> silence(2 * GainRamp::kRampFrames, 0);
    ramp.apply(silence.data(), GainRamp::kRampFrames, 2, {1.0f, 1.0f});
    std::vector<int16_t> sound(2 * GainRamp::kRampFrames, 20000);
    ramp.apply(sound.data(), GainRamp::kRampFrames, 2, {0.0f, 0.5f});
    for (size_t i = 0; i < GainRamp::kRampFrames; ++i) {
        ASSERT_EQ(sound[2 * i], 0) << i;
        ASSERT_EQ(sound[2 * i + 1], 10000) << i;
    }
    // While it sounds, the next change glides again.
    std::vector<int16_t> more(2 * GainRamp::kRampFrames, 20000);
    ramp.apply(more.data(), GainRamp::kRampFrames, 2, {0.0f, 1.0f});
    EXPECT_LT(more[1], 10100);
    EXPECT_EQ(more.back(), 20000);
}

TEST(GainRampTest, MonoTakesTheMeanAndLoudGainsClamp) {
    GainRamp mono;
    std::vector<int16_t> warmup(GainRamp::kRampFrames);
    mono.apply(warmup.data(), warmup.size(), 1, {1.0f, 0.5f});
    std::vector<int16_t> one = {10000, -10000};
    mono.apply(one.data(), 2, 1, {1.0f, 0.5f});
    EXPECT_EQ(one, (std::vector<int16_t>{7500, -7500}));

    GainRamp loud;
    std::vector<int16_t> warm(2 * GainRamp::kRampFrames);
    loud.apply(warm.data(), GainRamp::kRampFrames, 2, {2.0f, 2.0f});
    std::vector<int16_t> peak = {30000, -30000};
    loud.apply(peak.data(), 1, 2, {2.0f, 2.0f});
    EXPECT_EQ(peak, (std::vector<int16_t>{32767, -32768}));
}

TEST(MasterGainTest, ScalesEachOutputChannelAfterMixing) {
    WavOutput output;
    Engine& engine = Engine::instance();
    engine.setMasterGain(StereoGain{1.0f, 0.5f});
    auto stream = engine.createStream({44100, 2}, [left = size_t{0}](int16_t* out, size_t frames) mutable {
        const size_t n = std::min(frames, 44100 / 2 - left);
        for (size_t i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = 16000;
        left += n;
        return n;
    });
    bool finished = false;
    stream->onFinished([&] { finished = true; });
    stream->play();
    ASSERT_TRUE(window::runUntil([&] { return finished; }, 5000ms));
    engine.setMasterGain(1.0f);
    engine.shutdown();
    auto wav = testing::readWav(output.path());
    ASSERT_TRUE(wav);
    // Full gain leaves the source's samples as they are; half gain halves them exactly.
    size_t loud = 0;
    for (size_t i = 0; i < wav->frames(); ++i) {
        if (wav->samples[2 * i] == 0) continue;
        ASSERT_EQ(wav->samples[2 * i], 16000) << i;
        ASSERT_EQ(wav->samples[2 * i + 1], 8000) << i;
        ++loud;
    }
    EXPECT_EQ(loud, 22050u);
}


// A 44.1 kHz 16-bit stereo source at full master gain reaches the WAV output unchanged: the
// extremes, one-step values, a silent stretch (no dither noise may appear in it) and a sine.
TEST(MasterGainTest, FullGainPassesEverySampleBitForBitIncludingSilence) {
    std::vector<int16_t> source;
    const int16_t extremes[] = {32767, -32768, 1, -1, 0, 2, -2, 16384, -16384, 12345, -54};
    for (int16_t v : extremes) source.insert(source.end(), {v, static_cast<int16_t>(-v - 1)});
    source.resize(source.size() + 2 * 44100 / 4, 0);  // a quarter second of silence
    for (int i = 0; i < 44100 / 4; ++i) {
        const auto v = static_cast<int16_t>(20000 * std::sin(2 * M_PI * 441.0 * i / 44100));
        source.insert(source.end(), {v, static_cast<int16_t>(v / 3)});
    }
    source.resize(source.size() + 2 * 44100 / 4, 0);
    source.insert(source.end(), {1, 0, 0, -1});  // the last sound is one step

    WavOutput output;
    Engine& engine = Engine::instance();
    engine.setMasterGain(1.0f);
    auto stream = engine.createStream({44100, 2}, [&source, at = size_t{0}](int16_t* out, size_t frames) mutable {
        const size_t n = std::min(frames, (source.size() - at) / 2);
        std::copy_n(source.data() + at, 2 * n, out);
        at += 2 * n;
        return n;
    });
    bool finished = false;
    stream->onFinished([&] { finished = true; });
    stream->play();
    ASSERT_TRUE(window::runUntil([&] { return finished; }, 5000ms));
    engine.shutdown();
    auto wav = testing::readWav(output.path());
    ASSERT_TRUE(wav);
    ASSERT_EQ(wav->sampleRate, 44100);
    // The stream starts somewhere in the output: find its first frame, then compare all of it.
    const auto& out = wav->samples;
    auto first = std::search(out.begin(), out.end(), source.begin(), source.begin() + 4);
    ASSERT_NE(first, out.end()) << "the stream's first frames are not in the output";
    const auto start = static_cast<size_t>(first - out.begin());
    ASSERT_GE(out.size() - start, source.size());
    for (size_t i = 0; i < source.size(); ++i) ASSERT_EQ(out[start + i], source[i]) << "sample " << i;
    // Before and after the stream the output is exactly silent.
    EXPECT_TRUE(std::all_of(out.begin(), first, [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(start + source.size()), out.end(),
                            [](int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace zorbel::audio
