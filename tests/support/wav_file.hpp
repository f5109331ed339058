#pragma once
// PCM WAV files for the tests: written in code as sources, and read back from what the audio
// engine writes, to check what was heard.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorbel::testing {

struct WavContents {
    int sampleRate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved

    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
    int peak() const;
    // The frames from the first to the last one with a sample above `threshold`, in seconds.
    double soundingSeconds(int threshold = 64) const;
};

// nullopt when the file is missing or not a complete 16-bit PCM WAV file.
std::optional<WavContents> readWav(const std::string& path);

// The 44-byte header of a PCM WAV file whose data chunk of `dataSize` bytes follows it.
std::string wavHeader(int sampleRate, int channels, int bitsPerSample, uint32_t dataSize);
// A whole 16-bit PCM WAV file of the interleaved samples.
std::string wavBytes(const std::vector<int16_t>& samples, int channels, int sampleRate = 44100);
// Loud noise whose every sample differs from 0, so that a lost or changed sample shows; the
// same for every call.
std::vector<int16_t> noise(size_t frames, int channels);

}  // namespace zorbel::testing
