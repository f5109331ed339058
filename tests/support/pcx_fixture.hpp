#pragma once
// PCX files written byte by byte: 256-colour pictures with their palette trailer and 24-bit
// three-plane pictures, run-length coded as paint programs write them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

using std::size_t;

namespace zorbel::testing {

using PcxBytes = std::vector<uint8_t>;

// The 128-byte header.
PcxBytes pcxHeader(int bitsPerPixel, int planes, int width, int height, int bytesPerLine);

// Run-length codes bytes: runs of up to 63, and single bytes of 0xC0 or more as runs of one.
PcxBytes pcxRunLengths(const uint8_t* bytes, size_t count);

// A 256-colour picture: `indices` holds height rows of bytesPerLine bytes, top row first.
PcxBytes pcx256(int width, int height, int bytesPerLine, const std::vector<uint8_t>& indices,
                const std::array<uint8_t, 768>& palette);

// A 24-bit picture of `rgb` (width * height red, green, blue triples, top row first), each
// plane padded to an even number of bytes.
PcxBytes pcx24(int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace zorbel::testing
