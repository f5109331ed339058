#pragma once
// The first 34 bytes of a RIFF WAVE file, read at their fixed places (the published layout with
// the format chunk first): the RIFF marker and size, the form type, the first chunk's
// identifier and the fields of a format chunk. Nothing is checked beyond what isRiffWave()
// compares; bytes beyond the end of a shorter file read as 0.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zorbel::mci {

struct WaveHeader {
    int32_t riffMarker = 0;   // bytes 0..3, "RIFF" as a little-endian number
    int32_t riffSize = 0;     // bytes 4..7
    int32_t formType = 0;     // bytes 8..11, "WAVE"
    int32_t firstChunk = 0;   // bytes 12..15, "fmt "
    int16_t formatTag = 0;    // bytes 20..21, 1 for PCM
    int16_t channels = 0;     // bytes 22..23
    int32_t sampleRate = 0;   // bytes 24..27
    int32_t byteRate = 0;     // bytes 28..31
    int16_t blockAlign = 0;   // bytes 32..33
};

inline constexpr size_t kWaveHeaderBytes = 34;
inline constexpr int32_t kRiffMarker = 0x46464952;  // "RIFF"
inline constexpr int32_t kWaveFormType = 0x45564157;  // "WAVE"
inline constexpr int32_t kFormatChunkId = 0x20746D66;  // "fmt "

// The header from the first bytes of a file (any number of them).
WaveHeader waveHeaderFrom(std::span<const uint8_t> bytes);
// nullopt when the file cannot be opened or read.
std::optional<WaveHeader> readWaveHeader(const std::string& path);
// The RIFF marker, the WAVE form type and the "fmt " chunk first.
bool isRiffWave(const WaveHeader& header);

}  // namespace zorbel::mci
