// The wave header reader and the simple sound player.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/audio/engine.hpp"
#include "platform/mci/simple_sound.hpp"
#include "platform/mci/wave_header.hpp"
#include "tests/platform/audio/audio_test_support.hpp"
#include "tests/support/temp_root.hpp"
#include "tests/support/wav_file.hpp"

namespace zorbel::mci {
namespace {

using namespace std::chrono_literals;
using ::zorbel::testing::noise;
using ::zorbel::testing::wavBytes;

// Each write replaces the single file.wav in the fixture's folder and returns its path.
class WaveHeaderTest : public ::testing::Test {
protected:
    std::string write(const std::string& bytes) {
        ::zorbel::testing::writeFile(folder / "file.wav", bytes);
        return (folder / "file.wav").string();
    }
    ::zorbel::testing::TempFolder folder;
};

TEST_F(WaveHeaderTest, APcmFileFillsEveryField) {
    const auto header = readWaveHeader(write(wavBytes(noise(10, 2), 2)));
    ASSERT_TRUE(header);
    EXPECT_TRUE(isRiffWave(*header));
    EXPECT_EQ(header->riffMarker, kRiffMarker);
    // noise(10, 2) gives 20 samples, or 40 data bytes, so the RIFF size is 36 + 40. The byte rate
    // is 44100 * 2 channels * 2 bytes = 176400, and the block is 2 * 2 = 4 bytes.
    EXPECT_EQ(header->riffSize, 36 + 40);
    EXPECT_EQ(header->formatTag, 1);
    EXPECT_EQ(header->channels, 2);
    EXPECT_EQ(header->sampleRate, 44100);
    EXPECT_EQ(header->byteRate, 176400);
    EXPECT_EQ(header->blockAlign, 4);
}

TEST_F(WaveHeaderTest, OtherFilesAreReadButNotRiffWave) {
    const std::string wave = wavBytes(noise(10, 1), 1);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string notRiff = wave;
    notRiff.replace(0, 4, "RIFX");
    std::string listFirst = wave;
    // In the bytes wavBytes writes, offsets 0, 8 and 12 hold the RIFF marker, the WAVE form type
    // and the first chunk's name.
    listFirst.replace(12, 4, "LIST");
    std::string notWave = wave;
    notWave.replace(8, 4, "AVI ");
    // Even an empty file yields a header; it only fails to count as a RIFF wave.
    const Case cases[] = {{"RIFX", notRiff}, {"LIST first", listFirst}, {"AVI", notWave}, {"empty", ""}};
    for (const Case& c : cases) {
        const auto header = readWaveHeader(write(c.bytes));
        ASSERT_TRUE(header) << c.what;
        EXPECT_FALSE(isRiffWave(*header)) << c.what;
    }
    // The fields are filled also then, and bytes past a short file's end read as 0.
    const auto listed = readWaveHeader(write(listFirst));
    EXPECT_EQ(listed->channels, 1);
    EXPECT_EQ(listed->sampleRate, 44100);
    // Cut after 23 bytes, the markers in the first 16 bytes are whole, so the file still counts as
    // a RIFF wave. The channel count at offsets 22 and 23 keeps only its low byte, and the fields
    // from offset 24 on read as 0.
    const auto cut = readWaveHeader(write(wave.substr(0, 23)));
    EXPECT_TRUE(isRiffWave(*cut));
    EXPECT_EQ(cut->channels, 1);  // byte 22 is there, byte 23 is not
    EXPECT_EQ(cut->sampleRate, 0);
    EXPECT_EQ(cut->blockAlign, 0);
}

TEST_F(WaveHeaderTest, MissingFilesAndFoldersAreNotRead) {
    EXPECT_FALSE(readWaveHeader((folder / "missing.wav").string()));
    // A folder path yields no header, just as a missing file does.
    EXPECT_FALSE(readWaveHeader(folder.path().string()));
}

class SimpleSoundTest : public ::testing::Test {
protected:
    // Sounds are written as stereo at the default 44100 rate.
    std::string write(const std::string& name, const std::vector<int16_t>& samples) {
        ::zorbel::testing::writeFile(folder / name, wavBytes(samples, 2));
        return (folder / name).string();
    }
    ::zorbel::testing::WavContents heard() {
        // Stops any sound still playing, then shuts the engine down, then reads back the captured
        // output.
        stopSimpleSound();
        audio::Engine::instance().shutdown();
        auto wav = ::zorbel::testing::readWav(output.path());
        EXPECT_TRUE(wav);
        return wav ? *wav : ::zorbel::testing::WavContents{};
    }
    ::zorbel::testing::TempFolder folder;
    audio::WavOutput output;
};

TEST_F(SimpleSoundTest, ASynchronousSoundTakesItsDurationAndIsHeardWhole) {
    // 44100 / 5 frames is 0.2 seconds, so the synchronous call may return no sooner than 200 ms.
    const std::vector<int16_t> sound = noise(44100 / 5, 2);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(playSimpleSound(write("a.wav", sound), kSoundSync));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    const auto wav = heard();
    // noise never yields 0, so the first non-zero output sample marks where the sound starts, and
    // the whole sound must match from there sample for sample.
    const auto first = std::find_if(wav.samples.begin(), wav.samples.end(), [](int16_t s) { return s != 0; });
    ASSERT_GE(wav.samples.end() - first, static_cast<ptrdiff_t>(sound.size()));
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), first));
}

TEST_F(SimpleSoundTest, ANewSoundStopsALoopingOne) {
    // 4410 frames is 0.1 seconds a round.
    std::vector<int16_t> loop = noise(4410, 2);
    // Both noises start from the same seed, so the loop's samples are quartered and made odd to
    // keep them from matching the start of last; odd values are also never 0.
    for (int16_t& s : loop) s = static_cast<int16_t>(s / 4 | 1);  // its own values
    const std::vector<int16_t> last = noise(44100 / 10, 2);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(playSimpleSound(write("loop.wav", loop), kSoundAsync | kSoundLoop));
    // Asynchronous play returns at once rather than after the 0.1 s round.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
    std::this_thread::sleep_for(300ms);  // three rounds of the loop
    ASSERT_TRUE(playSimpleSound(write("last.wav", last), kSoundSync));
    const auto wav = heard();
    // The last sound is heard unmixed, and nothing sounds after it.
    const auto at = std::search(wav.samples.begin(), wav.samples.end(), last.begin(), last.begin() + 64);
    ASSERT_NE(at, wav.samples.end());
    ASSERT_GE(wav.samples.end() - at, static_cast<ptrdiff_t>(last.size()));
    EXPECT_TRUE(std::equal(last.begin(), last.end(), at));
    EXPECT_TRUE(std::all_of(at + static_cast<ptrdiff_t>(last.size()), wav.samples.end(), [](int16_t s) { return s == 0; }));
    // More than two loops' worth of samples before it shows that the loop repeated before the new
    // sound stopped it.
    EXPECT_GT(at - wav.samples.begin(), static_cast<ptrdiff_t>(loop.size() * 2)) << "the loop went round";
}

TEST_F(SimpleSoundTest, FilesThatAreNoSoundPlayNothing) {
    ::zorbel::testing::writeFile(folder / "text.wav", "no sound here");
    // A file without a wave header and a missing file both fail, whether played synchronously or
    // asynchronously.
    EXPECT_FALSE(playSimpleSound((folder / "text.wav").string(), kSoundSync));
    EXPECT_FALSE(playSimpleSound((folder / "missing.wav").string(), kSoundAsync));
}

}  // namespace
}  // namespace zorbel::mci
