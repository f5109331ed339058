/*
 * Handles WAV files in the canonical 44-byte layout: RIFF header, a 16-byte fmt chunk, then the
 * data chunk right after it. readWav accepts only that exact layout, reading fields with le.
 * wavHeader and wavBytes write it with putLe. WavContents measures what was read, and noise
 * supplies reproducible source samples.
 */
#include "tests/support/wav_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zorbel::testing {

namespace {

// Reads `bytes` little-endian bytes at `at`, for example 44 AC 00 00 as 44100; the caller must
// keep them in range.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
    return v;
}

void putLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

int WavContents::peak() const {
    int best = 0;
    // Taking abs of an int lets -32768 count as 32768 without overflow.
    for (int16_t s : samples) best = std::max(best, std::abs(static_cast<int>(s)));
    return best;
}

double WavContents::soundingSeconds(int threshold) const {
    if (!channels || !sampleRate) return 0;
    size_t first = samples.size(), last = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::abs(static_cast<int>(samples[i])) > threshold) {
            first = std::min(first, i);
            last = i;
        }
    if (first > last) return 0;
    // Measures the span from the first loud sample to the last, not the count of loud samples. For
    // stereo at 44100 Hz with first 100 and last 88300: 88200 / 2 = 44100 frames, or 1.0 s. With
    // no loud sample, first stays at the size and exceeds last.
    return static_cast<double>((last - first) / static_cast<size_t>(channels)) / sampleRate;
}

std::optional<WavContents> readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVEfmt ", 8) != 0)
        return std::nullopt;
    // The RIFF size must equal the file size minus 8, the format must be 1 (PCM) and the sample
    // size 16 bits. The fmt chunk length itself is not checked.
    if (le(b, 4, 4) != b.size() - 8 || le(b, 20, 2) != 1 || le(b, 34, 2) != 16) return std::nullopt;
    // The data chunk must start at 36 and run exactly to the end, so any extra chunk makes the
    // file fail.
    if (std::memcmp(b.data() + 36, "data", 4) != 0 || le(b, 40, 4) != b.size() - 44) return std::nullopt;
    WavContents w;
    w.channels = static_cast<int>(le(b, 22, 2));
    w.sampleRate = static_cast<int>(le(b, 24, 4));
    w.samples.resize((b.size() - 44) / 2);
    // The bytes are copied as they are, which gives the right samples on a little-endian host; an
    // odd trailing byte is dropped.
    std::memcpy(w.samples.data(), b.data() + 44, w.samples.size() * 2);
    return w;
}

std::string wavHeader(int sampleRate, int channels, int bitsPerSample, uint32_t dataSize) {
    const int blockAlign = channels * (bitsPerSample / 8);
    std::string out = "RIFF";
    // The RIFF size counts everything after its own field: 44 - 8 = 36 header bytes plus the data.
    putLe(out, 36 + dataSize, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);
    putLe(out, static_cast<uint32_t>(channels), 2);
    putLe(out, static_cast<uint32_t>(sampleRate), 4);
    // Byte rate is rate times block size: 44100 Hz stereo 16-bit gives 44100 * 4 = 176400.
    putLe(out, static_cast<uint32_t>(sampleRate * blockAlign), 4);
    putLe(out, static_cast<uint32_t>(blockAlign), 2);
    putLe(out, static_cast<uint32_t>(bitsPerSample), 2);
    out += "data";
    putLe(out, dataSize, 4);
    return out;
}

std::string wavBytes(const std::vector<int16_t>& samples, int channels, int sampleRate) {
    std::string out = wavHeader(sampleRate, channels, 16, static_cast<uint32_t>(samples.size() * 2));
    // The uint16_t cast keeps the two's-complement bits, so -1 is written as FF FF.
    for (int16_t s : samples) putLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

std::vector<int16_t> noise(size_t frames, int channels) {
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    uint32_t state = 12345;
    for (int16_t& s : samples) {
        // A linear congruential step from the fixed seed 12345, so every call yields the same
        // samples.
        state = state * 1664525u + 1013904223u;
        // state >> 16 lies in 0..65535, so subtracting 32768 covers the whole int16_t range.
        s = static_cast<int16_t>(static_cast<int32_t>(state >> 16) - 32768);
        if (s == 0) s = 1;
    }
    return samples;
}

}  // namespace zorbel::testing
