#pragma once
// BMP files: the numbers of the file and information headers, and writing a bitmap as a
// 24-bit BMP file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/gdi/types.hpp"

namespace zorbel::tools {

inline constexpr size_t kBmpHeadersBytes = 14 + 40;

struct BmpHeaderNumbers {
    int32_t width = 0;
    int32_t height = 0;  // negative for a top-down bitmap
    int16_t bitCount = 0;
};

// The numbers of the first 54 bytes of a BMP file (missing bytes read as 0); nullopt when
// the file does not start with "BM".
std::optional<BmpHeaderNumbers> readBmpHeader(std::span<const uint8_t> start);

// The bytes of a 24-bit bottom-up BMP file of a bitmap (by handle), scaled to `width` x
// `height` when those are given (non-zero); nullopt when the handle is no bitmap or the size
// is too large.
std::optional<std::string> encodeBmp24(gdi::HBITMAP bitmap, int32_t width = 0, int32_t height = 0);

}  // namespace zorbel::tools
