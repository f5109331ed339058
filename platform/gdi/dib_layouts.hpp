#pragma once
// The DIB layouts beyond plain rows of a colour table's indices or blue-green-red bytes:
// pixels of 16 or 32 bits whose channels sit where bit-field masks say, and the run-length
// compressed rows of 4- and 8-bit pictures. Shared by the BMP and icon decoders.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/gdi/bitmap.hpp"

namespace zorbel::gdi {

inline constexpr uint32_t kBiRgb = 0;
inline constexpr uint32_t kBiRle8 = 1;
inline constexpr uint32_t kBiRle4 = 2;
inline constexpr uint32_t kBiBitfields = 3;
inline constexpr uint32_t kBiAlphaBitfields = 6;

// Where the red, green, blue and alpha bits of a 16- or 32-bit pixel are (alpha 0: none).
struct ChannelMasks {
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};

// The masks a file without its own uses: 5-5-5 for 16 bits, 8-8-8 for 32 bits.
ChannelMasks defaultMasks(uint16_t bitCount);
// True when every mask is one unbroken run of bits, inside the pixel, and the colour masks
// do not overlap.
bool usableMasks(const ChannelMasks& masks, uint16_t bitCount);

// Bytes of one stored row of `width` pixels of `bitCount` bits (padded to 4 bytes).
uint64_t storedRowBytes(int32_t width, uint16_t bitCount);

// Reads the rows of 16- or 32-bit pixels (bottom-up unless topDown) into `target`, a 32-bit
// bitmap, as blue, green, red and alpha bytes, each channel scaled to 8 bits. False when the
// bytes do not hold the target's rows.
bool readMaskedRows(std::span<const uint8_t> rows, uint16_t bitCount, const ChannelMasks& masks, bool topDown,
                    Bitmap& target);

// Expands run-length compressed pixels (RLE8 or RLE4) into an indexed bitmap of the same
// bit count, bottom-up. Runs and deltas past a row or the picture are clipped; pixels the
// data never reaches stay index 0; data that ends early ends the picture there.
void expandRunLengths(std::span<const uint8_t> data, bool fourBits, Bitmap& bitmap);

}  // namespace zorbel::gdi
