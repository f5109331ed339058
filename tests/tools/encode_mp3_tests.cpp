// ToolsC.EncodeMP3 with the embedded encoder: names reach the encoder unchanged, the MP3 is a
// constant-bit-rate MPEG-1 layer III file of the source's length, and failures leave nothing
// behind (no program file, no process, no output).

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_root.hpp"
#include "tests/support/wav_file.hpp"
#include "tools/tools_c.hpp"

namespace zorbel::tools {
namespace {

namespace fs = std::filesystem;

// A 16-bit PCM WAV file of a 440 Hz tone.
std::string toneWav(int sampleRate, int channels, double seconds) {
    // The frame count is truncated: 44100 Hz for 2.5 s gives 110250 frames, and every channel gets
    // the same sample.
    auto frames = static_cast<uint32_t>(sampleRate * seconds);
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (uint32_t i = 0; i < frames; ++i) {
        auto sample = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / sampleRate));
        samples.insert(samples.end(), static_cast<size_t>(channels), sample);
    }
    return testing::wavBytes(samples, channels, sampleRate);
}

struct Mp3Facts {
    int frames = 0;
    int sampleRate = 0;
    bool mono = false;
    std::vector<int> bitRates;  // every frame's, in kbit/s
    // An MPEG-1 layer III frame carries 1152 samples, so 96 frames at 44100 Hz last about 2.507 s.
    double seconds() const { return sampleRate ? frames * 1152.0 / sampleRate : 0; }
};

// Walks the file frame by frame; nullopt unless it is MPEG-1 layer III frames from the first
// byte to the last.
std::optional<Mp3Facts> readMp3(const std::string& bytes) {
    // Bit-rate index 0 and index 15 map to 0, and so does sample-rate index 3, so the check below
    // rejects them.
    static const int kBitRates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[] = {44100, 48000, 32000, 0};
    Mp3Facts facts;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        // The lambda captures `at` by reference, so it always reads from the current frame's
        // header.
        auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
        if (byte(0) != 0xFF || (byte(1) & 0xFE) != 0xFA) return std::nullopt;  // sync, MPEG-1, layer III
        int bitRate = kBitRates[byte(2) >> 4];
        int rate = kRates[(byte(2) >> 2) & 3];
        if (bitRate == 0 || rate == 0) return std::nullopt;
        facts.sampleRate = rate;
        // Channel mode 3 in the top two bits of the fourth byte means a single channel.
        facts.mono = (byte(3) >> 6) == 3;
        facts.bitRates.push_back(bitRate);
        ++facts.frames;
        // Frame length is 144 * bit rate / sample rate plus the padding bit: 128 kbit/s at 44100
        // Hz gives 417, or 418 with padding.
        at += static_cast<size_t>(144 * bitRate * 1000 / rate + ((byte(2) >> 1) & 1));
    }
    // Trailing bytes, such as a tag or a partial frame, leave `at` short of the size and reject
    // the file.
    if (at != bytes.size() || facts.frames == 0) return std::nullopt;
    return facts;
}

bool allEqual(const std::vector<int>& values, int expected) {
    for (int v : values)
        if (v != expected) return false;
    return true;
}

class EncodeMp3 : public ::testing::Test {
protected:
    // TMPDIR points at a folder of this test's own, so temporaryFolderIsEmpty can show that the
    // encoder left nothing behind. TearDown puts back the saved value.
    void SetUp() override {
        savedTemporary_ = getenv("TMPDIR");
        fs::create_directories(folder_ / "tmp");
        setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
    }
    void TearDown() override { setenv("TMPDIR", savedTemporary_.c_str(), 1); }

    std::string writeWav(const std::string& name, int rate = 44100, int channels = 2, double seconds = 1.0) {
        fs::path path = folder_ / name;
        testing::writeFile(path, toneWav(rate, channels, seconds));
        return path.string();
    }
    bool temporaryFolderIsEmpty() const { return fs::is_empty(folder_ / "tmp"); }

    ToolsC tools_;
    testing::TempFolder folder_;
    std::string savedTemporary_;
};

TEST_F(EncodeMp3, NamesReachTheEncoderUnchanged) {
    struct Case {
        std::string source;
        std::string mp3;
    };
    // Each row expects the same rule: the text after the file name's last dot becomes mp3, and a
    // name with no extension gets ".mp3" appended.
    const Case cases[] = {
        {"plain.wav", "plain.mp3"},
        {"with  two spaces.wav", "with  two spaces.mp3"},
        {"quote\" and 'single'.wav", "quote\" and 'single'.mp3"},
        {"-128", "-128.mp3"},  // looks like a switch, is the source
        {"-MONO.wav", "-MONO.mp3"},
        {"new\nline.wav", "new\nline.mp3"},
        {"tab\there.WAV", "tab\there.mp3"},
        {"latin1 \xe9\xff.wav", "latin1 \xe9\xff.mp3"},
        {"no extension", "no extension.mp3"},  // the whole name, not one character less
        {"dotted.folder/name", "dotted.folder/name.mp3"},
        {"two.dots.wav", "two.dots.mp3"},
        {"ends with a dot.", "ends with a dot..mp3"},  // an empty extension: the whole name
        {".hidden.wav", ".hidden.mp3"},
    };
    for (const Case& c : cases) {
        std::string name = writeWav(c.source);
        std::string expected = (folder_ / c.mp3).string();
        // EncodeMP3 takes the name by reference and, on success, rewrites it to the MP3's path.
        ASSERT_TRUE(tools_.EncodeMP3(name, 128, false)) << c.source;
        EXPECT_EQ(name, expected);
        auto facts = readMp3(testing::readFile(expected));
        ASSERT_TRUE(facts) << c.source;
        // The source file must still exist after encoding.
        EXPECT_TRUE(fs::exists(folder_ / c.source));
    }
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(EncodeMp3, EveryFrameHasTheBitRateAtTheSourcesRateAndLength) {
    struct Case {
        int sourceRate;
        int channels;
        int bitRate;
        bool mono;
    };
    const Case cases[] = {
        {44100, 2, 128, false}, {48000, 2, 320, false}, {32000, 1, 32, false},
        {44100, 2, 64, true},   {48000, 1, 96, true},
    };
    for (const Case& c : cases) {
        // Every case rewrites the same tone.wav, and the name is rewritten to tone.mp3.
        std::string name = writeWav("tone.wav", c.sourceRate, c.channels, 2.5);
        ASSERT_TRUE(tools_.EncodeMP3(name, c.bitRate, c.mono)) << c.sourceRate << " " << c.bitRate;
        auto facts = readMp3(testing::readFile(name));
        ASSERT_TRUE(facts);
        EXPECT_EQ(facts->sampleRate, c.sourceRate);
        EXPECT_TRUE(allEqual(facts->bitRates, c.bitRate)) << c.bitRate;
        // A mono source must give a mono file even when mono was not requested.
        EXPECT_EQ(facts->mono, c.mono || c.channels == 1);
        // The encoder's delay and last partial frame add well under a tenth of a second.
        EXPECT_NEAR(facts->seconds(), 2.5, 0.1);
    }
}

TEST_F(EncodeMp3, WhatTheEncoderCannotReadGivesFalseAndLeavesTheName) {
    testing::writeFile(folder_ / "junk.wav", "RIFF\x10\0\0\0WAVEjunkjunk");
    testing::writeFile(folder_ / "empty.wav", "");
    // Each of these must fail and leave the name as it was: bad data, an empty file, a missing
    // file, a folder, an unsupported rate, an empty name, and a name with a NUL after an existing
    // file "cut".
    std::string sources[] = {
        (folder_ / "junk.wav").string(),
        (folder_ / "empty.wav").string(),
        (folder_ / "missing.wav").string(),
        folder_.path().string(),                  // a folder
        writeWav("22k.wav", 22050, 2, 0.5),       // no MPEG-1 rate
        writeWav("cut") + std::string("\0.wav", 5),  // no file has a NUL in its name
        "",
    };
    for (const std::string& source : sources) {
        std::string name = source;
        EXPECT_FALSE(tools_.EncodeMP3(name, 128, false)) << source;
        EXPECT_EQ(name, source);
    }
    std::string name = writeWav("rate.wav");
    // Even a readable source fails when the bit rate is not one an MPEG-1 frame can carry.
    EXPECT_FALSE(tools_.EncodeMP3(name, 129, false));  // not an MPEG-1 bit rate
    EXPECT_FALSE(fs::exists(folder_ / "junk.mp3"));
    EXPECT_FALSE(fs::exists(folder_ / "rate.mp3"));
    EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(EncodeMp3, APipeGivesFalseAtOnce) {
    fs::path pipe = folder_ / "pipe.wav";
    // A FIFO with no writer: opening it to read would wait for a writer, so the encoder must give
    // up on its own.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string name = pipe.string();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(tools_.EncodeMP3(name, 128, false));
    // The check only requires a return within 20 seconds, well short of the test runner's timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(EncodeMp3, TemporaryFolderThatTakesNoFileGivesFalse) {
    std::string name = writeWav("song.wav");
    // A folder that does not exist cannot hold the encoder's temporary file, so the encoder must
    // fail, write no MP3 and leave the name unchanged.
    setenv("TMPDIR", (folder_ / "missing").c_str(), 1);
    EXPECT_FALSE(tools_.EncodeMP3(name, 128, false));
    EXPECT_EQ(name, (folder_ / "song.wav").string());
    EXPECT_FALSE(fs::exists(folder_ / "song.mp3"));
}

// Encodes in a child whose temporary folder is a fresh "noexec" file system.
int encodeWithNoexecTemporaryFolder(const fs::path& temporary, std::string source) {
    // The child forks so that its mount namespace and mount stay away from the test process.
    pid_t child = fork();
    if (child == 0) {
        // The child unshares the mount namespace and makes / recursively private, so the tmpfs
        // mounted over `temporary` is not seen outside the child.
        bool mounted = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                       mount("tmpfs", temporary.c_str(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV, "size=64m") == 0;
        // Exit code 77 tells the caller that mounting was not possible here, for instance without
        // the privilege.
        if (!mounted) _exit(77);
        ToolsC tools;
        bool encoded = tools.EncodeMP3(source, 128, false);
        // _exit skips atexit handlers and static destructors of the copied test process. It exits
        // with 1 only when encoding worked and the noexec folder is empty.
        _exit(encoded && fs::is_empty(temporary) ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal is reported as -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(EncodeMp3, WorksWhereTheTemporaryFolderAllowsNoPrograms) {
    std::string name = writeWav("song.wav");
    int outcome = encodeWithNoexecTemporaryFolder(folder_ / "tmp", name);
    if (outcome == 77) GTEST_SKIP() << "no private mount here";
    EXPECT_EQ(outcome, 1);
    // The MP3 lies next to the source, outside the tmpfs, so the parent can read it.
    EXPECT_TRUE(readMp3(testing::readFile(folder_ / "song.mp3")));
}

}  // namespace
}  // namespace zorbel::tools
