/*
 * Picks a decoder from the leading bytes, then turns the decoded image into a GDI object.
 * loadPicture caps the file size, reads the whole file and hands its bytes to
 * loadPictureFromMemory. An image with a mask whose data starts with a zero byte becomes an icon;
 * any other image becomes a bitmap, with a palette when it is indexed. Undecodable data, or a
 * failed handle, throws kInvalidPictureError. releasePicture deletes what loading created.
 */
#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "frame/error.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/brushes_palettes.hpp"
#include "platform/gdi/contexts.hpp"
#include "platform/gdi/decoded_image.hpp"
#include "platform/gdi/picture.hpp"

namespace zorbel::gdi {

namespace {

// Files above this size are refused before they are read.
constexpr std::uintmax_t kMaxPictureFileBytes = 256u << 20;

[[noreturn]] void invalidPicture() { throw Error(kInvalidPictureError, "Invalid picture"); }

std::optional<DecodedImage> decodeAny(std::span<const uint8_t> bytes) {
    // Four bytes are needed before any signature below can be indexed.
    if (bytes.size() < 4) return std::nullopt;
    if (bytes[0] == 'B' && bytes[1] == 'M') return decodeBmp(bytes);
    if (bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F') return decodeGif(bytes);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) return decodeJpeg(bytes);
    if (bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') return decodePng(bytes);
    // Two zero bytes, type 1 or 2, then a zero byte.
    if (bytes[0] == 0 && bytes[1] == 0 && (bytes[2] == 1 || bytes[2] == 2) && bytes[3] == 0) return decodeIco(bytes);
    // The JPEG reader searches for a start marker, so any other data still gets one last try.
    return decodeJpeg(bytes);  // some writers put junk before a JPEG's start marker
}

HPALETTE paletteFor(const Bitmap& bitmap) {
    // Only pictures with a colour table get a palette; 0 stands for none.
    if (bitmap.bitCount() > 8) return 0;
    std::vector<PaletteEntry> entries;
    for (const RgbQuad& q : bitmap.colorTable()) entries.push_back(PaletteEntry{q.red, q.green, q.blue, 0});
    return createPalette(entries);
}

}  // namespace

Picture loadPictureFromMemory(std::span<const uint8_t> bytes) {
    std::optional<DecodedImage> image = decodeAny(bytes);
    if (!image || !image->color) invalidPicture();
    // decodeBmp decodes with a height divisor of 1, so a BMP never carries a mask and never
    // becomes an icon.
    bool isIcon = bytes[0] == 0 && image->mask;
    Picture picture;
    picture.width = image->color->width();
    picture.height = image->color->height();
    if (isIcon) {
        picture.type = PictureType::Icon;
        picture.handle = createIcon(*image->color, *image->mask);
    } else {
        picture.type = PictureType::Bitmap;
        picture.palette = paletteFor(*image->color);
        picture.handle = addBitmap(image->color);
    }
    // A zero handle means creating the object failed, which is reported as an invalid picture.
    if (!picture.handle) invalidPicture();
    return picture;
}

Picture loadPicture(const std::filesystem::path& file) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) throw fileError(ec.value());
    // The size is checked before anything is read, so an oversized file costs no memory.
    if (size > kMaxPictureFileBytes) invalidPicture();
    std::ifstream in(file, std::ios::binary);
    if (!in) throw fileError(errno);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return loadPictureFromMemory(bytes);
}

void releasePicture(Picture& picture) {
    if (picture.handle) deleteObject(picture.handle);
    if (picture.palette) deleteObject(picture.palette);
    // Resetting the picture makes a second release do nothing.
    picture = Picture{};
}

}  // namespace zorbel::gdi
