// What the software mixer does to the sound: a module played at master volume 65535 and 32768
// to WAV output, muted, and on a quieter Synth line.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/audio/engine.hpp"
#include "platform/modules/module_system.hpp"
#include "platform/window/pump.hpp"
#include "tests/platform/audio/audio_test_support.hpp"
#include "tests/platform/mixer/mixer_test_support.hpp"
#include "tests/support/module_fixture.hpp"
#include "tests/support/wav_file.hpp"

namespace zorbel::mixerapi {
namespace {

using namespace std::chrono_literals;
using namespace testing;

constexpr uint32_t kSpeakersVolume = 1, kSpeakersMute = 2, kSynthVolume = 5;

class MixerSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("ZORBEL_MIXER_LAYOUT");
        module_ = zorbel::testing::writeModuleFile(folder_ / "tune.mod", {.orders = {0, 1}});
        handle_ = openMixer(0);
        setVolumes(65535, 0, 65535);
    }
    void TearDown() override {
        setVolumes(65535, 0, 65535);
        mixerClose(handle_);
    }

    void setVolumes(int32_t master, int32_t mute, int32_t synth) {
        ASSERT_EQ(writeValues(handle_, kSpeakersVolume, {master}, 1), MMSYSERR_NOERROR);
        ASSERT_EQ(writeValues(handle_, kSpeakersMute, {mute}, 1), MMSYSERR_NOERROR);
        ASSERT_EQ(writeValues(handle_, kSynthVolume, {synth}, 1), MMSYSERR_NOERROR);
    }

    // The module played once, as the WAV output heard it.
    std::vector<int16_t> play() {
        audio::WavOutput output;
        modules::ModuleSystem& system = modules::ModuleSystem::forThisThread();
        EXPECT_TRUE(system.startup() && system.init() && system.startBackgroundPlay(100) && system.openChannels(8));
        const auto module = system.loadModule(module_);
        EXPECT_NE(system.playModule(module, false), 0u);
        window::runUntil([] { return false; }, 1500ms);
        system.close();
        audio::Engine::instance().shutdown();
        auto wav = zorbel::testing::readWav(output.path());
        EXPECT_TRUE(wav);
        return wav ? wav->samples : std::vector<int16_t>{};
    }

    zorbel::testing::TempFolder folder_;
    std::string module_;
    HMIXER handle_ = 0;
};

size_t firstAbove(const std::vector<int16_t>& samples, int threshold) {
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > threshold) return i & ~size_t{1};
    }
    return samples.size();
}

int peakOf(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// How many samples later (whole frames; negative: earlier) the module starts in `scaled` than
// in `full`: the shift at which `scaled` best matches `full` times `factor`.
long alignment(const std::vector<int16_t>& full, const std::vector<int16_t>& scaled, double factor) {
    const long coarse = static_cast<long>(firstAbove(scaled, 500));
    const long reference = static_cast<long>(firstAbove(full, static_cast<int>(500 / factor)));
    long best = coarse;
    double bestError = 1e300;
    for (long start = std::max(0L, coarse - 400); start <= coarse + 400; start += 2) {
        double error = 0;
        for (long i = 0; i < 4000 && reference + i < static_cast<long>(full.size()) &&
                         start + i < static_cast<long>(scaled.size());
             ++i)
            error += std::abs(scaled[static_cast<size_t>(start + i)] - full[static_cast<size_t>(reference + i)] * factor);
        if (error < bestError) bestError = error, best = start;
    }
    return best - reference;
}

TEST_F(MixerSoundTest, HalfMasterVolumeHalvesEverySample) {
    const std::vector<int16_t> full = play();
    setVolumes(32768, 0, 65535);
    const std::vector<int16_t> half = play();
    const double factor = 32768.0 / 65535.0;
    ASSERT_GT(peakOf(full), 4000);
    const long offset = alignment(full, half, factor);
    size_t compared = 0;
    // The first second of sound: each play is closed after 1.5 s of wall time, so on a busy
    // machine its last blocks fall at a moment of their own.
    const long first = static_cast<long>(firstAbove(full, 0));
    const long last = std::min(static_cast<long>(full.size()), first + 2 * 44100);
    for (long i = first; i < last; ++i) {
        const long j = i + offset;
        if (j < 0 || j >= static_cast<long>(half.size())) continue;
        // Two plays of a module may differ by one step where the renderer rounds.
        ASSERT_LE(std::abs(half[static_cast<size_t>(j)] - std::lrint(full[static_cast<size_t>(i)] * factor)), 1)
            << "sample " << i;
        ++compared;
    }
    EXPECT_GT(compared, 44100u);
    EXPECT_NEAR(static_cast<double>(peakOf(half)) / peakOf(full), factor, 0.01);
}

TEST_F(MixerSoundTest, MuteSilencesAndTheSynthLineScalesModules) {
    setVolumes(65535, 1, 65535);
    EXPECT_LE(peakOf(play()), 1);
    setVolumes(65535, 0, 16384);
    const int quarter = peakOf(play());
    setVolumes(65535, 0, 65535);
    const int full = peakOf(play());
    EXPECT_NEAR(static_cast<double>(quarter) / full, 0.25, 0.01);
}

}  // namespace
}  // namespace zorbel::mixerapi
