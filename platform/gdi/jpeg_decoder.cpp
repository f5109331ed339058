// Decoding of JPEG files into 24-bit bottom-up BGR bitmaps.

#include "platform/gdi/decoded_image.hpp"
#include "platform/gdi/jpeg_reader.hpp"

namespace zorbel::gdi {

std::optional<DecodedImage> decodeJpeg(std::span<const uint8_t> bytes) {
    JpegReader reader(bytes);
    if (!reader.readHeader()) return std::nullopt;
    DecodedImage image;
    // createPictureBitmap refuses sizes above its byte limit before any pixel data is decoded.
    image.color = createPictureBitmap(reader.width(), reader.height(), 24);
    if (!image.color) return std::nullopt;
    const auto stride = static_cast<std::ptrdiff_t>(image.color->stride());
    // The picture's top row goes to row(0) and each later row one stride lower in memory, which
    // gives bottom-up storage.
    if (!reader.readBgr(image.color->row(0), -stride)) return std::nullopt;
    return image;
}

}  // namespace zorbel::gdi
