// FileIcon: drawing images and masks, icon handles and pictures, and capturing a rectangle of
// a context into an image.

#include <cstring>

#include "imaging/file_icon.hpp"
#include "imaging/icon_image.hpp"
#include "imaging/memory_canvas.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/blit.hpp"
#include "platform/gdi/brushes_palettes.hpp"
#include "platform/gdi/contexts.hpp"

namespace zorbel::imaging {

namespace {

// A bitmap handle deleted when it goes out of scope.
class OwnedBitmap {
public:
    explicit OwnedBitmap(gdi::HBITMAP handle) : handle_(handle) {}
    ~OwnedBitmap() {
        // A zero handle is never passed to deleteObject.
        if (handle_) gdi::deleteObject(handle_);
    }
    // Copying is deleted, so each handle is deleted at most once.
    OwnedBitmap(const OwnedBitmap&) = delete;
    OwnedBitmap& operator=(const OwnedBitmap&) = delete;
    gdi::HBITMAP get() const { return handle_; }

private:
    gdi::HBITMAP handle_;
};

gdi::BitmapInfoHeader sectionHeader(int32_t width, int32_t height, uint16_t bitCount, uint32_t colors) {
    // Only the size, depth and table count are set here; every other field keeps the
    // BitmapInfoHeader default.
    gdi::BitmapInfoHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = bitCount;
    header.clrUsed = colors;
    return header;
}

// Copies `bytes` bytes of the pixels of `from` (drawn with `rop` into a DIB section of
// `header` and `table`) into `out`.
bool copyThroughSection(gdi::HDC from, int32_t width, int32_t height, const gdi::BitmapInfoHeader& header,
                        const gdi::RgbQuad* table, uint32_t rop, uint8_t* out, size_t bytes) {
    void* bits = nullptr;
    // bits receives the section's pixel memory; the canvas owns the section only for the length of
    // this call.
    MemoryCanvas section(from, gdi::createDIBSection(from, header, table, &bits));
    // On failure, `out` is left untouched.
    if (!section.ok() || !bits) return false;
    // Blitting into the section converts the source pixels to the section's depth and colour
    // table, which yields bytes in the icon's own format.
    gdi::bitBlt(section.dc(), 0, 0, width, height, from, 0, 0, rop);
    // The caller must keep `bytes` within the section's size: height rows at the row size for the
    // header's width and depth.
    std::memcpy(out, bits, bytes);
    return true;
}

// A 32-bit image keeps its transparency in the alpha bytes as well: opaque where the mask says so.
void alphaFromMask(const IconGeometry& g, uint8_t* colorRows, const uint8_t* maskRows) {
    for (int32_t row = 0; row < g.height; ++row)
        for (int32_t col = 0; col < g.width; ++col) {
            // A mask bit of 1 means transparent, and bit 7 of each byte holds the leftmost pixel.
            // Example: column 10 is in byte 1, at shift 7 - 2 = 5.
            const bool transparent = (maskRows[row * g.maskRowBytes + col / 8] >> (7 - col % 8)) & 1;
            // The alpha byte is the fourth byte of each 4-byte pixel.
            colorRows[row * g.colorRowBytes + 4 * static_cast<size_t>(col) + 3] = transparent ? 0 : 255;
        }
}

}  // namespace

void FileIcon::DrawIconImage(int32_t lHDC, int32_t nIndex, ECFIImageConstants eType, int32_t x, int32_t y,
                             int32_t lWidth, int32_t lHeight, int32_t eRasterOp) const {
    const size_t i = indexOf(nIndex);
    // Any type other than ecfiMask draws the colour part.
    const IconPart part = eType == ecfiMask ? IconPart::Mask : IconPart::Image;
    const auto target = static_cast<gdi::HDC>(lHDC);
    // canvas.ok() is false when renderIconPart returned 0, for example when the image could not be
    // decoded.
    MemoryCanvas canvas(target, renderIconPart(target, data_.images[i], data_.entries[i], part));
    if (!canvas.ok()) return;
    auto bitmap = gdi::bitmapOf(canvas.bitmap());
    const int32_t width = bitmap->width(), height = bitmap->height();
    const auto rop = static_cast<uint32_t>(eRasterOp);
    // When both sizes are zero, the part is drawn at its natural size. When only one is zero, only
    // that side is natural: lWidth 64 and lHeight 0 on a 32x32 part gives a 64x32 stretch.
    if (lWidth == 0 && lHeight == 0) {
        gdi::bitBlt(target, x, y, width, height, canvas.dc(), 0, 0, rop);
        return;
    }
    gdi::stretchBlt(target, x, y, lWidth != 0 ? lWidth : width, lHeight != 0 ? lHeight : height, canvas.dc(), 0, 0,
                    width, height, rop);
}

int32_t FileIcon::IconHandle(int32_t lHDC, int32_t nIndex) const {
    const size_t i = indexOf(nIndex);
    const auto target = static_cast<gdi::HDC>(lHDC);
    // Both parts are rendered as separate bitmaps, and OwnedBitmap deletes each one when the
    // method returns, after createIcon has used them.
    OwnedBitmap color(renderIconPart(target, data_.images[i], data_.entries[i], IconPart::Image));
    OwnedBitmap mask(renderIconPart(target, data_.images[i], data_.entries[i], IconPart::Mask));
    auto colorBitmap = gdi::bitmapOf(color.get());
    auto maskBitmap = gdi::bitmapOf(mask.get());
    // Returns 0 when either render failed.
    if (!colorBitmap || !maskBitmap) return 0;
    return static_cast<int32_t>(gdi::createIcon(*colorBitmap, *maskBitmap));
}

Ref<PictureObject> FileIcon::IconPicture(int32_t lHDC, int32_t nIndex) const {
    const auto handle = static_cast<gdi::HICON>(IconHandle(lHDC, nIndex));
    // A zero handle from IconHandle gives a null picture.
    if (handle == 0) return nullptr;
    auto icon = gdi::iconOf(handle);
    return PictureObject::make(gdi::Picture{handle, gdi::PictureType::Icon, icon->width(), icon->height(), 0});
}

// Writes the w x h rectangle at (x, y) of lHDC into the stored image bytes in place, in the
// image's own depth and colour table, and rebuilds its mask. The result is always an empty
// Variant, including when nothing was written.
Variant FileIcon::SetIconFromBitmap(int32_t lHDC, int32_t nIndex, int32_t x, int32_t y, Variant, int32_t lTransparentColour,
                                    int32_t lMaskHDC) {
    const size_t i = indexOf(nIndex);
    IconImage& image = data_.images[i];
    std::optional<IconGeometry> g = geometryOf(image, data_.entries[i]);
    // PNG data and images whose header does not describe their bytes are left as they are.
    if (!g || g->header.planes != 1) return Variant();
    const uint64_t colorBytes = uint64_t(g->height) * g->colorRowBytes;
    const uint64_t maskBytes = uint64_t(g->height) * g->maskRowBytes;
    // Both the colour rows and the mask rows must lie inside the image before anything is written.
    // Example: a 4-bit 32x32 image needs 104 + 32*16 = 616 bytes for the colour rows and 32*4 =
    // 128 bytes for the mask.
    if (g->headerBytes + colorBytes > image.size() || g->maskOffset + maskBytes > image.size()) return Variant();

    const auto source = static_cast<gdi::HDC>(lHDC);
    const int32_t w = g->width, h = g->height;
    // -1 takes the colour of the pixel at (x, y) as the transparent colour.
    const gdi::ColorRef transparent = lTransparentColour == -1 ? gdi::getPixel(source, x, y)
                                                               : static_cast<gdi::ColorRef>(lTransparentColour);
    // Opacity: 1 where the picture shows, 0 where it is transparent.
    MemoryCanvas opacity(0, gdi::createBitmap(w, h, 1));
    if (!opacity.ok()) return Variant();
    if (lMaskHDC == 0) {
        // A colour-to-monochrome blit gives 1 where a pixel matches the source's background
        // colour. Inverting that leaves 0 on transparent pixels and 1 everywhere else.
        const gdi::ColorRef previous = gdi::setBkColor(source, transparent);
        gdi::bitBlt(opacity.dc(), 0, 0, w, h, source, x, y, gdi::rop::kNotSrcCopy);
        // The earlier background colour is put back only when setBkColor reported one.
        if (previous != gdi::kInvalidColor) gdi::setBkColor(source, previous);
    } else {
        // A mask context is copied as it is, so it must already hold 1 where the picture shows.
        gdi::bitBlt(opacity.dc(), 0, 0, w, h, static_cast<gdi::HDC>(lMaskHDC), x, y, gdi::rop::kSrcCopy);
    }
    // The rectangle's colours with every transparent pixel black.
    MemoryCanvas colors(source, gdi::createCompatibleBitmap(source, w, h));
    if (!colors.ok()) return Variant();
    gdi::bitBlt(colors.dc(), 0, 0, w, h, source, x, y, gdi::rop::kSrcCopy);
    // ANDing with the opacity clears every transparent pixel to black.
    gdi::bitBlt(colors.dc(), 0, 0, w, h, opacity.dc(), 0, 0, gdi::rop::kSrcAnd);

    std::vector<gdi::RgbQuad> table(g->colors);
    // The image's own colour table follows the 40-byte header. The size check above covers it,
    // because headerBytes includes the table.
    if (!table.empty()) std::memcpy(table.data(), image.data() + kBitmapInfoBytes, 4 * table.size());
    uint8_t* colorRows = image.data() + g->headerBytes;
    uint8_t* maskRows = image.data() + g->maskOffset;
    copyThroughSection(colors.dc(), w, h, sectionHeader(w, h, g->bitCount, g->colors), table.data(),
                       gdi::rop::kSrcCopy, colorRows, colorBytes);
    const gdi::RgbQuad blackWhite[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    // The inversion stores 1 for transparent pixels, the same sense that alphaFromMask reads.
    copyThroughSection(opacity.dc(), w, h, sectionHeader(w, h, 1, 2), blackWhite, gdi::rop::kNotSrcCopy, maskRows,
                       maskBytes);
    // Only 32-bit images get their alpha bytes rewritten from the new mask.
    if (g->bitCount == 32) alphaFromMask(*g, colorRows, maskRows);
    return Variant();
}

}  // namespace zorbel::imaging
