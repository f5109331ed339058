/*
 * Reads the stored bytes of one icon image, which may be a DIB or PNG data. geometryOf derives the
 * row sizes and offsets that writers use to edit a DIB image in place. decodeIconImage turns
 * either form into colour and mask bitmaps. renderIconPart draws one of those bitmaps into a new
 * bitmap for a target context. storedBitsPerPixel reports the stored depth of either form.
 */
#include "imaging/icon_image.hpp"

#include "imaging/memory_canvas.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/blit.hpp"

namespace zorbel::imaging {

namespace {

uint32_t u32At(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t u16At(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

constexpr int32_t kMaxIconSide = 1 << 16;

uint32_t tableEntriesFor(uint16_t bitCount, uint32_t clrUsed) {
    // A non-zero clrUsed wins; otherwise 1-, 4- and 8-bit images get 2, 16 and 256 entries, and
    // other depths get no table.
    if (clrUsed != 0) return clrUsed;
    return bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
}

// Transparent pixels of a PNG image carry whatever colour the file gave them; an icon image
// holds black there, so that drawing through the mask leaves the background as it was.
void blackenTransparent(gdi::DecodedImage& image) {
    // A non-zero raw mask value marks a transparent pixel.
    if (!image.mask) return;
    for (int32_t y = 0; y < image.color->height(); ++y)
        for (int32_t x = 0; x < image.color->width(); ++x)
            if (image.mask->rawAt(x, y) != 0) image.color->setRaw(x, y, 0);
}

}  // namespace

std::optional<IconGeometry> geometryOf(std::span<const uint8_t> image, const IconDirEntry& entry) {
    // PNG data and images shorter than a bitmap information header have no geometry.
    if (image.size() < kBitmapInfoBytes || isPngImage(image)) return std::nullopt;
    IconGeometry g;
    g.header.size = u32At(image, 0);
    g.header.width = static_cast<int32_t>(u32At(image, 4));
    g.header.height = static_cast<int32_t>(u32At(image, 8));
    g.header.planes = u16At(image, 12);
    g.header.bitCount = u16At(image, 14);
    g.header.compression = u32At(image, 16);
    g.header.clrUsed = u32At(image, 32);
    g.width = g.header.width;
    // The header's height counts both colour and mask rows, so a 32x64 header describes a 32x32
    // image.
    g.height = g.header.height / 2;
    g.bitCount = g.header.bitCount;
    g.colors = tableEntriesFor(g.bitCount, g.header.clrUsed);
    if (g.width <= 0 || g.width > kMaxIconSide || g.height <= 0 || g.height > kMaxIconSide) return std::nullopt;
    // Rejects sizes, plane counts and depths outside these limits before any row size is derived
    // from them.
    if (g.colors > 256 || g.header.planes == 0 || g.header.planes > 4 || g.bitCount == 0 || g.bitCount > 32)
        return std::nullopt;
    g.headerBytes = kBitmapInfoBytes + 4 * uint64_t{g.colors};
    // Example: a 32-pixel-wide 24-bit image gives rowBytes(768) = 96 bytes per row.
    g.colorRowBytes = rowBytes(uint64_t(g.width) * g.header.planes * g.bitCount);
    g.maskRowBytes = rowBytes(uint64_t(g.width));
    const uint64_t rows = entry.height != 0 ? entry.height : uint64_t(g.height);
    // The entry's height takes precedence when it is non-zero. Example: a 4-bit 32x32 image has
    // headerBytes 40 + 64 = 104, colorRowBytes 16 and maskOffset 32*16 + 104 = 616.
    g.maskOffset = rows * g.colorRowBytes + g.headerBytes;
    return g;
}

std::optional<gdi::DecodedImage> decodeIconImage(std::span<const uint8_t> image) {
    // DIB data goes to decodeDib; only PNG data has its transparent pixels blackened.
    if (!isPngImage(image)) return gdi::decodeDib(image, 0, 2);
    std::optional<gdi::DecodedImage> decoded = gdi::decodePng(image);
    if (decoded) blackenTransparent(*decoded);
    return decoded;
}

std::optional<uint32_t> storedBitsPerPixel(std::span<const uint8_t> image) {
    if (isPngImage(image)) {
        // PNG data must reach byte 25: byte 24 holds the bit depth and byte 25 the colour type.
        if (image.size() < 26) return std::nullopt;
        static constexpr uint32_t kChannels[7] = {1, 0, 3, 1, 2, 0, 4};
        const uint8_t colorType = image[25];
        // Colour types 0, 2, 3, 4 and 6 give 1, 3, 1, 2 and 4 channels; any other type gives 0
        // bits. Example: an 8-bit type-6 image gives 8 * 4 = 32.
        const uint32_t channels = colorType < 7 ? kChannels[colorType] : 0;
        return uint32_t{image[24]} * channels;
    }
    if (image.size() < 16) return std::nullopt;
    // A DIB stores its bitCount at byte 14 of its header.
    return u16At(image, 14);
}

gdi::HBITMAP renderIconPart(gdi::HDC target, std::span<const uint8_t> image, const IconDirEntry& entry,
                            IconPart part) {
    std::optional<gdi::DecodedImage> decoded = decodeIconImage(image);
    if (!decoded || !decoded->color) return 0;
    // A zero width or height in the entry falls back to the decoded image's size.
    const int32_t width = entry.width != 0 ? entry.width : decoded->color->width();
    const int32_t height = entry.height != 0 ? entry.height : decoded->color->height();
    const bool mask = part == IconPart::Mask;
    // The mask part goes into a 1-bit bitmap; the colour part goes into a bitmap compatible with
    // the target.
    MemoryCanvas canvas(target, mask ? gdi::createBitmap(width, height, 1)
                                     : gdi::createCompatibleBitmap(target, width, height));
    if (!canvas.ok()) return 0;
    std::shared_ptr<gdi::Bitmap> source = mask ? decoded->mask : decoded->color;
    // When the decoded image has no mask, the new mask bitmap is returned without anything drawn
    // into it.
    if (source) {
        MemoryCanvas from(0, gdi::addBitmap(source));
        if (from.ok()) gdi::bitBlt(canvas.dc(), 0, 0, width, height, from.dc(), 0, 0, gdi::rop::kSrcCopy);
    }
    // take hands the bitmap out of the canvas, so the caller is responsible for it. IconHandle
    // deletes it through OwnedBitmap, and DrawIconImage gives it to a MemoryCanvas.
    return canvas.take();
}

}  // namespace zorbel::imaging
