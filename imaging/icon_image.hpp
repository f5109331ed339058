#pragma once
// One image of an icon as pixels: its geometry as its own header gives it, its decoding into
// a colour bitmap and a mask (DIB or PNG data), and the bitmaps drawn from it for a context.

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/icon_format.hpp"
#include "platform/gdi/decoded_image.hpp"
#include "platform/gdi/types.hpp"

namespace zorbel::imaging {

// Where the parts of a DIB image lie, from its bitmap information header.
struct IconGeometry {
    int32_t width = 0;    // w
    int32_t height = 0;   // h, half the stored height
    uint16_t bitCount = 0;
    uint32_t colors = 0;  // colour-table entries
    uint64_t headerBytes = 0;
    uint64_t colorRowBytes = 0;
    uint64_t maskRowBytes = 0;
    uint64_t maskOffset = 0;  // from the directory's height, as the mask is read and written
    gdi::BitmapInfoHeader header;
};

// Nullopt for PNG data and for headers that are not a plain DIB header of a sane size.
std::optional<IconGeometry> geometryOf(std::span<const uint8_t> image, const IconDirEntry& entry);

// The image's colour pixels and mask (1 = transparent). PNG pixels that are transparent are
// black in the colour bitmap, as in a DIB icon image.
std::optional<gdi::DecodedImage> decodeIconImage(std::span<const uint8_t> image);

// Bits per pixel the image stores: the DIB header's bit count, or the PNG's depth times its
// channels. Nullopt when the image is too short to say.
std::optional<uint32_t> storedBitsPerPixel(std::span<const uint8_t> image);

enum class IconPart { Image = 0, Mask = 1 };

// A bitmap of the image's colour part compatible with `target`, or its monochrome mask; 0 when
// it cannot be made. The size is the directory's, or the image's own where the directory
// gives 0 (256-pixel images).
gdi::HBITMAP renderIconPart(gdi::HDC target, std::span<const uint8_t> image, const IconDirEntry& entry,
                            IconPart part);

}  // namespace zorbel::imaging
