// Pixels of 16 and 32 bits whose channels sit where bit-field masks say (5-5-5, 5-6-5,
// 10-11-11, alpha in any position ...), widened to 32-bit blue-green-red-alpha.

#include <bit>

#include "platform/gdi/dib_layouts.hpp"

namespace zorbel::gdi {

namespace {

// One channel: where its bits are, and how its largest value maps to 255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t maximum = 0;

    // The shift is the count of trailing zero bits and the maximum is the mask moved down to bit
    // 0. For example, 0x03E0 gives shift 5 and maximum 31. A zero mask gives shift 0 and maximum
    // 0.
    explicit Channel(uint32_t m) : mask(m), shift(m ? std::countr_zero(m) : 0), maximum(m >> shift) {}
    uint8_t of(uint32_t pixel) const {
        if (maximum == 0) return 0;
        const uint32_t value = (pixel & mask) >> shift;
        // The division rounds to nearest. For example, 5-bit value 16 gives (4080 + 15) / 31 =
        // 132. The 64-bit product keeps a full 32-bit value times 255 from overflowing.
        return static_cast<uint8_t>((uint64_t{value} * 255 + maximum / 2) / maximum);
    }
};

bool contiguous(uint32_t mask) {
    if (mask == 0) return true;
    const uint32_t run = mask >> std::countr_zero(mask);
    // The mask is one run exactly when, shifted down, it is 2^k−1. For example, 0xF0 gives 0xF,
    // and 0xF & 0x10 = 0, so it passes. 0xB0 gives 0xB, and 0xB & 0xC = 8, so it fails.
    return (run & (run + 1)) == 0;
}

}  // namespace

ChannelMasks defaultMasks(uint16_t bitCount) {
    if (bitCount == 16) return {0x7C00, 0x03E0, 0x001F, 0};
    return {0xFF0000, 0x00FF00, 0x0000FF, 0};
}

bool usableMasks(const ChannelMasks& m, uint16_t bitCount) {
    const uint32_t inside = bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    const uint32_t all[4] = {m.red, m.green, m.blue, m.alpha};
    uint32_t seen = 0;
    for (uint32_t mask : all) {
        // Alpha takes part in the overlap test too. A zero mask passes every test.
        if ((mask & ~inside) != 0 || (mask & seen) != 0 || !contiguous(mask)) return false;
        seen |= mask;
    }
    return true;
}

uint64_t storedRowBytes(int32_t width, uint16_t bitCount) {
    // Rows are padded to 32 bits. For example, 3 pixels of 16 bits give (48 + 31) / 32 * 4 = 8
    // bytes. A negative width counts as 0.
    return (static_cast<uint64_t>(width < 0 ? 0 : width) * bitCount + 31) / 32 * 4;
}

bool readMaskedRows(std::span<const uint8_t> rows, uint16_t bitCount, const ChannelMasks& masks, bool topDown,
                    Bitmap& target) {
    const int32_t width = target.width(), height = target.height();
    if (target.bitCount() != 32 || (bitCount != 16 && bitCount != 32)) return false;
    const uint64_t sourceStride = storedRowBytes(width, bitCount);
    // The comparison divides rather than multiplying stride by height, so it cannot overflow.
    if (sourceStride > rows.size() / static_cast<uint64_t>(height)) return false;
    const Channel red(masks.red), green(masks.green), blue(masks.blue), alpha(masks.alpha);
    const size_t pixelBytes = bitCount / 8;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* in = rows.data() + static_cast<size_t>(r) * sourceStride;
        uint8_t* out = target.row(topDown ? r : height - 1 - r);
        for (int32_t x = 0; x < width; ++x, in += pixelBytes, out += 4) {
            // Pixels are little-endian; 16-bit pixels use only their two bytes.
            uint32_t pixel = in[0] | (uint32_t{in[1]} << 8);
            if (bitCount == 32) pixel |= (uint32_t{in[2]} << 16) | (uint32_t{in[3]} << 24);
            out[0] = blue.of(pixel), out[1] = green.of(pixel), out[2] = red.of(pixel), out[3] = alpha.of(pixel);
        }
    }
    return true;
}

}  // namespace zorbel::gdi
