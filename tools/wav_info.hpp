#pragma once
// WAVInfo: the public record ToolsC.GetWaveInfo fills from the header of a wave file.

#include <cstdint>

#include "frame/class_builder.hpp"

namespace zorbel::tools {

struct WAVInfo {
    int32_t Riff_Format = 0;
    int32_t chunk_size = 0;
    int32_t ChunkID = 0;
    int32_t fmt = 0;
    int16_t Wave_Format = 0;
    int16_t Channels = 0;
    int32_t SamplesPerSecond = 0;
    int32_t AverageBytesPerSecond = 0;
    int16_t BlockAlign = 0;
};

// The record as type information shows it.
const RecordInfo& wavInfoInfo();

}  // namespace zorbel::tools

namespace zorbel {

template <>
struct RecordTraits<tools::WAVInfo> {
    static const RecordInfo& info() { return tools::wavInfoInfo(); }
    static RecordValue toValue(const tools::WAVInfo& info);
    static tools::WAVInfo fromValue(const RecordValue& value);
};

}  // namespace zorbel
