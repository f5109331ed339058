// Decoding of PNG files through libpng's simplified reader into 32-bit bottom-up BGRA
// bitmaps; the alpha channel stays in the fourth byte and gives the mask (alpha 0 =
// transparent) when the file has one.

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <vector>


#include "platform/gdi/decoded_image.hpp"

namespace zorbel::gdi {

namespace {

// Owns the simplified reader's state.
class PngImage {
public:
    PngImage() {
        std::memset(&image_, 0, sizeof image_);
        image_.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image_); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    png_image* get() { return &image_; }

private:
    png_image image_;
};

std::shared_ptr<Bitmap> maskFromAlpha(const Bitmap& color) {
    auto mask = Bitmap::create(color.width(), color.height(), 1);
    if (!mask) return nullptr;
    for (int32_t y = 0; y < color.height(); ++y)
        for (int32_t x = 0; x < color.width(); ++x) mask->setRaw(x, y, (color.rawAt(x, y) >> 24) == 0 ? 1 : 0);
    return mask;
}

constexpr size_t kSignatureBytes = 8;
constexpr size_t kHeaderChunkEnd = kSignatureBytes + 8 + 13 + 4;  // IHDR: length, type, data, CRC

uint32_t bigEndian(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// A 16-bit file that says nothing of its colour space. The simplified reader takes such
// samples for linear light, which makes them far too bright; other readers take them as
// sRGB, like the samples of 8-bit files.
bool isSixteenBitsWithoutColorSpace(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderChunkEnd || std::memcmp(bytes.data() + kSignatureBytes + 4, "IHDR", 4) != 0 ||
        bytes[kSignatureBytes + 8 + 8] != 16)
        return false;
    for (size_t at = kHeaderChunkEnd; bytes.size() - at >= 8;) {
        const uint32_t length = bigEndian(bytes.data() + at);
        const uint8_t* type = bytes.data() + at + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) return true;
        if (std::memcmp(type, "gAMA", 4) == 0 || std::memcmp(type, "sRGB", 4) == 0 ||
            std::memcmp(type, "iCCP", 4) == 0)
            return false;
        if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) return false;
        at += size_t{12} + length;
    }
    return false;
}

// The file with an sRGB chunk after its header, so that its samples are read as sRGB.
std::vector<uint8_t> markedAsSrgb(std::span<const uint8_t> bytes) {
    std::array<uint8_t, 13> chunk = {0, 0, 0, 1, 's', 'R', 'G', 'B', 0 /* perceptual */};
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, 5);
    for (int i = 0; i < 4; ++i) chunk[9 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    std::vector<uint8_t> marked(bytes.begin(), bytes.begin() + kHeaderChunkEnd);
    marked.insert(marked.end(), chunk.begin(), chunk.end());
    marked.insert(marked.end(), bytes.begin() + kHeaderChunkEnd, bytes.end());
    return marked;
}

}  // namespace

std::optional<DecodedImage> decodePng(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> marked;
    if (isSixteenBitsWithoutColorSpace(bytes)) {
        marked = markedAsSrgb(bytes);
        bytes = marked;
    }
    PngImage png;
    if (!png_image_begin_read_from_memory(png.get(), bytes.data(), bytes.size())) return std::nullopt;
    bool hasAlpha = (png.get()->format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.get()->format = PNG_FORMAT_BGRA;
    if (png.get()->width > INT32_MAX || png.get()->height > INT32_MAX) return std::nullopt;
    DecodedImage image;
    image.color = createPictureBitmap(static_cast<int32_t>(png.get()->width), static_cast<int32_t>(png.get()->height), 32);
    if (!image.color) return std::nullopt;
    // A negative stride asks for bottom-up rows, the bitmap's own order.
    auto stride = -static_cast<png_int_32>(image.color->stride() / 4 * 4);
    if (!png_image_finish_read(png.get(), nullptr, image.color->bits(), stride, nullptr)) return std::nullopt;
    if (hasAlpha) image.mask = maskFromAlpha(*image.color);
    return image;
}

}  // namespace zorbel::gdi
