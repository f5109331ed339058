/*
 * Reads the width, height and bit count from the start of a BMP file, and writes a GDI bitmap as
 * the bytes of a 24-bit bottom-up BMP file. encodeBmp24 gets the bitmap's size, and when another
 * size is asked it draws a stretched 24-bit copy held in a Source, which deletes that copy on
 * every return path. It then fills the 54 header bytes by hand and lets getDIBits write the pixel
 * rows behind them.
 */
#include "tools/bmp_file.hpp"

#include <algorithm>

#include "imaging/memory_canvas.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/blit.hpp"
#include "platform/gdi/contexts.hpp"

namespace zorbel::tools {

namespace {

// Larger images are not written (the same bound the picture decoders keep).
constexpr uint64_t kMaxBmpPixelBytes = uint64_t{256} << 20;

// Reads a little-endian 32-bit number; the four bytes from `at` must exist.
uint32_t u32At(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Both writers need the string already sized past `at`.
void put16(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF), s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The bitmap to write: the given one, or a copy stretched to the asked size (owned then).
struct Source {
    gdi::HBITMAP handle = 0;
    // Non-zero only for a stretched copy, which the destructor deletes so that early returns free
    // it.
    gdi::HBITMAP owned = 0;
    ~Source() {
        if (owned) gdi::deleteObject(owned);
    }
};

// Draws the bitmap stretched into a new 24-bit canvas; returns 0 if the canvas, the context or the
// selection fails.
gdi::HBITMAP stretchedCopy(gdi::HBITMAP bitmap, int32_t fromWidth, int32_t fromHeight, int32_t width, int32_t height) {
    imaging::MemoryCanvas to(0, gdi::createBitmap(width, height, 24));
    gdi::HDC fromDc = gdi::createCompatibleDC(0);
    if (!to.ok() || fromDc == 0) return 0;
    gdi::HGDIOBJ previous = gdi::selectObject(fromDc, bitmap);
    // A previous object of 0 means the bitmap could not be selected, so nothing is drawn and no
    // copy is returned.
    if (previous != 0) {
        gdi::stretchBlt(to.dc(), 0, 0, width, height, fromDc, 0, 0, fromWidth, fromHeight, gdi::rop::kSrcCopy);
        gdi::selectObject(fromDc, previous);
    }
    gdi::deleteDC(fromDc);
    return previous != 0 ? to.take() : 0;
}

}  // namespace

std::optional<BmpHeaderNumbers> readBmpHeader(std::span<const uint8_t> start) {
    // Zero-filled, so input shorter than 54 bytes reads its missing numbers as 0.
    uint8_t bytes[kBmpHeadersBytes] = {};
    std::copy_n(start.begin(), std::min(start.size(), kBmpHeadersBytes), bytes);
    if (bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    BmpHeaderNumbers n;
    // Offsets count from the information header that starts at byte 14: width at +4, height at +8,
    // bit count at +14.
    n.width = static_cast<int32_t>(u32At(bytes, 14 + 4));
    n.height = static_cast<int32_t>(u32At(bytes, 14 + 8));
    n.bitCount = static_cast<int16_t>(bytes[14 + 14] | (bytes[14 + 15] << 8));
    return n;
}

std::optional<std::string> encodeBmp24(gdi::HBITMAP bitmap, int32_t width, int32_t height) {
    gdi::BitmapDescription description;
    if (!gdi::getBitmapDescription(bitmap, description)) return std::nullopt;
    Source source{bitmap, 0};
    // The copy is stretched only when both asked sizes are positive and differ from the bitmap's
    // own size; otherwise the bitmap's own size is used.
    if (width > 0 && height > 0 && (width != description.width || height != description.height)) {
        source.owned = source.handle = stretchedCopy(bitmap, description.width, description.height, width, height);
        if (!source.handle) return std::nullopt;
    } else {
        width = description.width, height = description.height;
    }
    // Rows are padded to 4 bytes: a width of 101 gives (2424 + 31) / 32 * 4 = 304.
    const uint64_t row = (uint64_t(width) * 24 + 31) / 32 * 4;
    const uint64_t pixels = row * uint64_t(height);
    // Checked after any stretch, so a bitmap described with a size of zero or below is rejected
    // too.
    if (width <= 0 || height <= 0 || pixels > kMaxBmpPixelBytes) return std::nullopt;
    std::string file(kBmpHeadersBytes + pixels, '\0');
    file[0] = 'B', file[1] = 'M';
    put32(file, 2, static_cast<uint32_t>(file.size()));
    // The pixels start right after the 54 header bytes.
    put32(file, 10, kBmpHeadersBytes);
    gdi::BitmapInfoHeader header;
    header.width = width, header.height = height, header.bitCount = 24;
    header.sizeImage = static_cast<uint32_t>(pixels);
    put32(file, 14, 40), put32(file, 18, static_cast<uint32_t>(width)), put32(file, 22, static_cast<uint32_t>(height));
    // The compression field at 30 stays 0, so the pixels are stored uncompressed.
    put16(file, 26, 1), put16(file, 28, 24), put32(file, 34, header.sizeImage);
    // All `height` rows must be copied; fewer means failure.
    if (gdi::getDIBits(source.handle, 0, static_cast<uint32_t>(height), file.data() + kBmpHeadersBytes, pixels, header,
                       nullptr) != height)
        return std::nullopt;
    return file;
}

}  // namespace zorbel::tools
