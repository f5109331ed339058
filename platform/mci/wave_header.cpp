/*
 * Decodes the fixed-position fields of a RIFF WAVE header. readWaveHeader reads up to
 * kWaveHeaderBytes from a file, and waveHeaderFrom decodes each field little-endian from its fixed
 * offset. isRiffWave compares the three identifier fields. A short input is not an error: any
 * field past its end decodes with zero bytes.
 */
#include "platform/mci/wave_header.hpp"

#include <array>
#include <filesystem>
#include <fstream>

namespace zorbel::mci {

namespace {

// The little-endian number of `width` bytes at `offset`; missing bytes count as 0.
uint32_t littleEndian(std::span<const uint8_t> bytes, size_t offset, size_t width) {
    uint32_t value = 0;
    for (size_t i = 0; i < width; ++i) {
        // Bytes past the span count as 0, so a 10-byte input gives formType from bytes 8 and 9
        // with two zero high bytes.
        const uint32_t byte = offset + i < bytes.size() ? bytes[offset + i] : 0;
        value |= byte << (8 * i);
    }
    return value;
}

int32_t field32(std::span<const uint8_t> bytes, size_t offset) {
    // The cast keeps the bit pattern, so the marker constants compare as the same int32_t values.
    return static_cast<int32_t>(littleEndian(bytes, offset, 4));
}

int16_t field16(std::span<const uint8_t> bytes, size_t offset) {
    return static_cast<int16_t>(littleEndian(bytes, offset, 2));
}

}  // namespace

WaveHeader waveHeaderFrom(std::span<const uint8_t> bytes) {
    WaveHeader header;
    header.riffMarker = field32(bytes, 0);
    header.riffSize = field32(bytes, 4);
    header.formType = field32(bytes, 8);
    header.firstChunk = field32(bytes, 12);
    // Bytes 16..19, the format chunk's size, are not read.
    header.formatTag = field16(bytes, 20);
    header.channels = field16(bytes, 22);
    header.sampleRate = field32(bytes, 24);
    header.byteRate = field32(bytes, 28);
    header.blockAlign = field16(bytes, 32);
    return header;
}

std::optional<WaveHeader> readWaveHeader(const std::string& path) {
    std::error_code error;
    // A directory gives nullopt rather than being read as a file.
    if (std::filesystem::is_directory(path, error)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::array<uint8_t, kWaveHeaderBytes> bytes{};
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Only a hard read error fails. A short read still decodes the gcount() bytes it got, so an
    // empty file yields a header that isRiffWave rejects.
    if (file.bad()) return std::nullopt;
    const auto got = static_cast<size_t>(file.gcount());
    return waveHeaderFrom(std::span<const uint8_t>(bytes.data(), got));
}

bool isRiffWave(const WaveHeader& header) {
    return header.riffMarker == kRiffMarker && header.formType == kWaveFormType &&
           header.firstChunk == kFormatChunkId;
}

}  // namespace zorbel::mci
