// Decoding of DIBs as BMP files and icon images store them: rows of 1/4/8/24/32 bits,
// 16- and 32-bit pixels with bit-field masks (in the header of versions 3 to 5 or after the
// basic header), and run-length compressed 4- and 8-bit pixels.

#include <algorithm>
#include <cstring>

#include "platform/gdi/byte_reader.hpp"
#include "platform/gdi/decoded_image.hpp"
#include "platform/gdi/dib_layouts.hpp"

namespace zorbel::gdi {

namespace {

struct DibHeader {
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    ChannelMasks masks;
};

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kMasksInHeaderFrom = 52;       // version 2 and later: red, green, blue
constexpr uint32_t kAlphaMaskInHeaderFrom = 56;   // version 3 and later: alpha as well

bool hasMasks(const DibHeader& h) { return h.compression == kBiBitfields || h.compression == kBiAlphaBitfields; }

void readMasks(ByteReader& in, ChannelMasks& masks, bool withAlpha) {
    masks.red = in.u32(), masks.green = in.u32(), masks.blue = in.u32();
    if (withAlpha) masks.alpha = in.u32();
}

std::optional<DibHeader> readHeader(ByteReader& in) {
    DibHeader h;
    h.size = in.u32();
    if (h.size == kCoreHeaderSize) {  // the old core header: 16-bit sizes
        h.width = in.u16();
        h.height = static_cast<int16_t>(in.u16());
        in.u16();
        h.bitCount = in.u16();
    } else if (h.size >= kInfoHeaderSize) {
        h.width = in.i32();
        h.height = in.i32();
        in.u16();
        h.bitCount = in.u16();
        h.compression = in.u32();
        in.skip(12);
        h.colorsUsed = in.u32();
        in.skip(4);  // important colours
        if (h.size >= kMasksInHeaderFrom) readMasks(in, h.masks, h.size >= kAlphaMaskInHeaderFrom);
        const uint32_t read = h.size >= kAlphaMaskInHeaderFrom ? 56 : h.size >= kMasksInHeaderFrom ? 52 : 40;
        in.skip(h.size - read);  // the rest of a larger header (colour space, profile)
        // After the basic header, the masks follow it.
        if (h.size == kInfoHeaderSize && hasMasks(h)) readMasks(in, h.masks, h.compression == kBiAlphaBitfields);
    } else {
        return std::nullopt;
    }
    if (in.failed()) return std::nullopt;
    if (!hasMasks(h)) h.masks = defaultMasks(h.bitCount);
    return h;
}

bool isRunLength(const DibHeader& h) {
    return (h.compression == kBiRle8 && h.bitCount == 8) || (h.compression == kBiRle4 && h.bitCount == 4);
}

// 16-bit pixels, and 32-bit ones whose masks are given: read through the masks.
bool isMasked(const DibHeader& h) {
    return h.bitCount == 16 || (h.bitCount == 32 && hasMasks(h));
}

bool supported(const DibHeader& h) {
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return false;
    if (isRunLength(h)) return h.height > 0;  // compressed pictures are always bottom-up
    if (h.size == kCoreHeaderSize) return h.bitCount != 16 && h.bitCount != 32;
    if (isMasked(h)) return (h.compression == kBiRgb || hasMasks(h)) && usableMasks(h.masks, h.bitCount);
    return h.compression == kBiRgb;
}

bool readColorTable(ByteReader& in, const DibHeader& h, Bitmap& bitmap) {
    if (h.bitCount > 8) {
        in.skip(std::min<size_t>(h.colorsUsed, in.remaining() / 4) * 4);  // a table for display only
        return true;
    }
    size_t full = size_t{1} << h.bitCount;
    size_t count = h.colorsUsed == 0 ? full : h.colorsUsed;
    if (count > full) return false;
    size_t entryBytes = h.size == kCoreHeaderSize ? 3 : 4;
    if (count * entryBytes > in.remaining()) return false;
    auto& table = bitmap.colorTable();
    std::fill(table.begin(), table.end(), RgbQuad{});
    for (size_t i = 0; i < count; ++i) {
        table[i].blue = in.u8(), table[i].green = in.u8(), table[i].red = in.u8();
        if (entryBytes == 4) in.u8();
    }
    return !in.failed();
}

// Copies stored rows (bottom-up unless topDown) into a bitmap of the same format.
bool readRows(std::span<const uint8_t> src, size_t offset, Bitmap& bitmap, bool topDown) {
    size_t bytes = bitmap.stride() * static_cast<size_t>(bitmap.height());
    if (offset > src.size() || bytes > src.size() - offset) return false;
    for (int32_t r = 0; r < bitmap.height(); ++r) {
        int32_t y = topDown ? r : bitmap.height() - 1 - r;
        std::memcpy(bitmap.row(y), src.data() + offset + static_cast<size_t>(r) * bitmap.stride(), bitmap.stride());
    }
    return true;
}

// The bytes the stored colour pixels take; run-length data has no fixed size (0).
std::optional<uint64_t> storedPixelBytes(const DibHeader& h, int32_t height) {
    if (isRunLength(h)) return 0;
    const uint64_t bytes = storedRowBytes(h.width, h.bitCount) * static_cast<uint64_t>(height);
    if (isMasked(h)) return bytes;
    std::optional<size_t> plain = Bitmap::imageBytesFor(h.width, height, h.bitCount);
    if (!plain) return std::nullopt;
    return *plain;
}

// The colour pixels from `offset` on, in the bitmap the layout needs.
std::shared_ptr<Bitmap> readPixels(std::span<const uint8_t> dib, size_t offset, ByteReader& in, const DibHeader& h,
                                   int32_t height) {
    const bool topDown = h.height < 0;
    auto bitmap = createPictureBitmap(h.width, height, isMasked(h) ? 32 : h.bitCount);
    if (!bitmap || !readColorTable(in, h, *bitmap)) return nullptr;
    if (offset == 0) offset = in.position();
    if (offset > dib.size()) return nullptr;
    if (isRunLength(h)) {
        expandRunLengths(dib.subspan(offset), h.bitCount == 4, *bitmap);
        return bitmap;
    }
    if (isMasked(h)) return readMaskedRows(dib.subspan(offset), h.bitCount, h.masks, topDown, *bitmap) ? bitmap : nullptr;
    return readRows(dib, offset, *bitmap, topDown) ? bitmap : nullptr;
}

}  // namespace

std::shared_ptr<Bitmap> createPictureBitmap(int32_t width, int32_t height, uint16_t bitCount) {
    constexpr size_t kMaxPictureBytes = size_t{256} << 20;
    std::optional<size_t> bytes = Bitmap::imageBytesFor(width, height, bitCount);
    if (!bytes || *bytes > kMaxPictureBytes) return nullptr;
    return Bitmap::create(width, height, bitCount);
}

std::optional<DecodedImage> decodeDib(std::span<const uint8_t> dib, size_t pixelOffset, int heightDivisor) {
    ByteReader in(dib);
    std::optional<DibHeader> header = readHeader(in);
    if (!header || !supported(*header)) return std::nullopt;
    int32_t height = (header->height < 0 ? -header->height : header->height) / heightDivisor;
    // Refuse sizes the data cannot hold before allocating anything for them.
    std::optional<uint64_t> needed = storedPixelBytes(*header, height);
    if (height <= 0 || !needed || *needed > dib.size()) return std::nullopt;
    DecodedImage image;
    image.color = readPixels(dib, pixelOffset, in, *header, height);
    if (!image.color) return std::nullopt;
    if (heightDivisor == 2) {
        const bool topDown = header->height < 0;
        image.mask = Bitmap::create(header->width, height, 1);
        size_t maskOffset = (pixelOffset != 0 ? pixelOffset : in.position()) + *needed;
        if (!image.mask || !readRows(dib, maskOffset, *image.mask, topDown)) image.mask.reset();
    }
    return image;
}

std::optional<DecodedImage> decodeBmp(std::span<const uint8_t> bytes) {
    ByteReader in(bytes);
    if (in.u8() != 'B' || in.u8() != 'M') return std::nullopt;
    in.skip(8);
    uint32_t pixelOffset = in.u32();
    if (in.failed() || pixelOffset < 14 + 12 || pixelOffset > bytes.size()) return std::nullopt;
    return decodeDib(bytes.subspan(14), pixelOffset - 14, 1);
}

}  // namespace zorbel::gdi
