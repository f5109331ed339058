#pragma once
// Little-endian reads at an offset of a byte span; nullopt when the value does not lie
// wholly inside the span.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zorbel::pe {

inline std::optional<uint16_t> readU16(std::span<const uint8_t> bytes, uint64_t at) {
    if (at > bytes.size() || bytes.size() - at < 2) return std::nullopt;
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::optional<uint32_t> readU32(std::span<const uint8_t> bytes, uint64_t at) {
    if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

}  // namespace zorbel::pe
