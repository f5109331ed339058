/*
 * Builds WAV bytes in memory for the tests: a 44-byte PCM header, holding a 16-byte fmt chunk and
 * the head of a data chunk, followed by the 16-bit samples. Also builds a fixed noise sequence to
 * fill such files.
 */
#include "tests/platform/mci/wave_bytes.hpp"

namespace zorbel::mci::testing {

namespace {

void putLe(std::string& out, uint32_t value, int bytes) {
    // Writes the low byte first; for 16 in 2 bytes that is 16, then 0.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string wavBytes(const std::vector<int16_t>& samples, int channels, int rate) {
    const auto dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // 36 counts the header bytes after this field up to the samples: WAVE, the fmt chunk with its
    // 8-byte head and 16-byte body, and the data chunk's 8-byte head.
    putLe(out, 36 + dataSize, 4);
    out += "WAVEfmt ";
    putLe(out, 16, 4);
    putLe(out, 1, 2);
    putLe(out, static_cast<uint32_t>(channels), 2);
    putLe(out, static_cast<uint32_t>(rate), 4);
    putLe(out, static_cast<uint32_t>(rate * channels * 2), 4);
    putLe(out, static_cast<uint32_t>(channels * 2), 2);
    putLe(out, 16, 2);
    out += "data";
    putLe(out, dataSize, 4);
    for (int16_t s : samples) putLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

std::vector<int16_t> noise(size_t frames, int channels) {
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    // The generator starts from the same seed on each call, so equal sizes give equal noise. Its
    // top 16 bits are shifted into the signed range, and a 0 becomes 1.
    uint32_t state = 12345;
    for (int16_t& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<int16_t>(static_cast<int32_t>(state >> 16) - 32768);
        if (s == 0) s = 1;
    }
    return samples;
}

}  // namespace zorbel::mci::testing
