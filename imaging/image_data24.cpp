/*
 * Holds an icon's pixels as two 1-based arrays, a colour array and a transparency array. ReadHIcon
 * copies the colour and mask bitmaps of an icon handle into these arrays pixel by pixel and keeps
 * the two apart. ReadHIconCombined merges them over a white background into the colour array
 * alone. Drawing puts each stored colour back with one setPixel call per pixel, walking Width by
 * Height entries through the bounds-checked accessors. typeInfo exposes Width, Height and the four
 * methods by name, with the drawing offsets optional and 0 by default.
 */
#include "imaging/image_data24.hpp"

#include "frame/class_builder.hpp"
#include "platform/gdi/blit.hpp"
#include "platform/gdi/brushes_palettes.hpp"
#include "platform/gdi/contexts.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::imaging {

namespace {

// Turns a 1-based entry into a vector index: entry 1 is index 0 and entry size is index size - 1.
// Zero, negative entries and anything past size raise subscript out of range, so an empty array
// refuses every entry.
size_t slotOf(int32_t entry, size_t size) {
    if (entry < 1 || static_cast<size_t>(entry) > size) throw Error::runtime(err::kSubscriptOutOfRange);
    return static_cast<size_t>(entry - 1);
}

// Adds two coordinates and raises overflow instead of wrapping; for example left = INT32_MAX with
// col = 1 raises.
int32_t checkedSum(int32_t a, int32_t b) {
    int32_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) throw Error::runtime(err::kOverflow);
    return sum;
}

// The icon's bitmaps, or nullptr when the handle is no icon with a colour image.
std::shared_ptr<gdi::Icon> colorIconOf(int32_t handle) {
    auto icon = gdi::iconOf(static_cast<gdi::HICON>(handle));
    if (!icon || !icon->color || !icon->mask) return nullptr;
    return icon;
}

// Pixels outside the bitmap read as 0, and the top byte of the raw colour is dropped so only the
// 24 colour bits remain.
gdi::ColorRef colorAt(const gdi::Bitmap& bitmap, int32_t x, int32_t y) {
    return bitmap.contains(x, y) ? bitmap.colorOfRaw(bitmap.rawAt(x, y)) & 0xFFFFFF : 0;
}

}  // namespace

const ClassInfo& ImageData24::typeInfo() {
    static const ClassInfo info =
        ClassBuilder<ImageData24>("ImageData24", &zorbelIdentity("ImageData24"))
            .stored("Width", &ImageData24::Width)
            .stored("Height", &ImageData24::Height)
            .method("ReadHIcon", &ImageData24::ReadHIcon, {"hIcon"})
            .method("ReadHIconCombined", &ImageData24::ReadHIconCombined, {"hIcon"})
            .method("DrawImageSimple", &ImageData24::DrawImageSimple,
                    {"TargetDC", Param::opt("TLeft", Variant::longValue(0)), Param::opt("TTop", Variant::longValue(0))})
            .method("DrawImageSimpleToHwnd", &ImageData24::DrawImageSimpleToHwnd,
                    {"TargethWnd", Param::opt("TLeft", Variant::longValue(0)),
                     Param::opt("TTop", Variant::longValue(0))})
            .build();
    return info;
}

bool ImageData24::ReadHIcon(int32_t hIcon) {
    auto icon = colorIconOf(hIcon);
    if (!icon) return false;
    Width = icon->width();
    Height = icon->height();
    // Both arrays are sized Width × Height and zeroed before filling; a 32 × 32 icon gives 1024
    // entries each.
    const size_t count = static_cast<size_t>(Width) * static_cast<size_t>(Height);
    colors_.assign(count, 0);
    mask_.assign(count, 0);
    for (int32_t row = 0; row < Height; ++row)
        for (int32_t col = 0; col < Width; ++col) {
            const size_t at = static_cast<size_t>(row) * static_cast<size_t>(Width) + static_cast<size_t>(col);
            colors_[at] = static_cast<int32_t>(colorAt(*icon->color, col, row));
            // Any non-zero mask pixel becomes 1 (transparent), whatever its exact colour.
            mask_[at] = colorAt(*icon->mask, col, row) != 0 ? 1 : 0;
        }
    // From here DrawImageSimpleToHwnd skips transparent pixels, and hasMask() reports true.
    hasMask_ = true;
    return true;
}

bool ImageData24::ReadHIconCombined(int32_t hIcon) {
    auto icon = colorIconOf(hIcon);
    if (!icon) return false;
    Width = icon->width();
    Height = icon->height();
    // Only the colour array is rebuilt; the mask array and hasMask_ keep whatever an earlier read
    // left.
    colors_.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0);
    // The icon drawn over the background the classic way: the mask keeps the background where
    // it is set, then the colour image is combined in by exclusive or.
    for (int32_t row = 0; row < Height; ++row)
        for (int32_t col = 0; col < Width; ++col) {
            const bool transparent = colorAt(*icon->mask, col, row) != 0;
            // An opaque pixel has black under it, so XOR leaves its colour unchanged. A
            // transparent pixel has white under it, so XOR inverts it: 0x000000 becomes 0xFFFFFF
            // and 0x0000FF becomes 0xFFFF00.
            const uint32_t under = transparent ? kBackgroundColor : 0;
            colors_[static_cast<size_t>(row) * static_cast<size_t>(Width) + static_cast<size_t>(col)] =
                static_cast<int32_t>(under ^ colorAt(*icon->color, col, row));
        }
    return true;
}

int32_t ImageData24::color(int32_t entry) const { return colors_[slotOf(entry, colors_.size())]; }
void ImageData24::setColor(int32_t entry, int32_t value) { colors_[slotOf(entry, colors_.size())] = value; }
int16_t ImageData24::mask(int32_t entry) const { return mask_[slotOf(entry, mask_.size())]; }
void ImageData24::setMask(int32_t entry, int16_t value) { mask_[slotOf(entry, mask_.size())] = value; }

void ImageData24::draw(int32_t dc, int32_t left, int32_t top, bool skipMasked) const {
    for (int32_t row = 1; row <= Height; ++row)
        for (int32_t col = 1; col <= Width; ++col) {
            // The entry number is computed in 64 bits so a large Width cannot wrap before the
            // range check; row 2, col 3 in a 16-wide image gives entry 19.
            const int64_t entry = int64_t{row - 1} * Width + col;
            if (entry > INT32_MAX) throw Error::runtime(err::kSubscriptOutOfRange);
            const int32_t at = static_cast<int32_t>(entry);
            // The pixel lands at (left + col, top + row), so entry 1 is drawn at (left + 1, top +
            // 1).
            const int32_t x = checkedSum(left, col), y = checkedSum(top, row);
            const int32_t value = color(at);
            // The colour is read, and so range-checked, before the mask test. Masked pixels keep
            // whatever the context already shows.
            if (skipMasked && mask(at) != 0) continue;
            gdi::setPixel(static_cast<gdi::HDC>(dc), x, y, static_cast<gdi::ColorRef>(value));
        }
}

void ImageData24::DrawImageSimple(int32_t TargetDC, int32_t TLeft, int32_t TTop) const {
    draw(TargetDC, TLeft, TTop, false);
}

void ImageData24::DrawImageSimpleToHwnd(int32_t TargethWnd, int32_t TLeft, int32_t TTop) const {
    const auto window = static_cast<gdi::HWND>(TargethWnd);
    const gdi::HDC dc = gdi::getDC(window);
    // Releases the window's context however draw ends, including by an exception, and only when
    // getDC returned one.
    struct Release {
        gdi::HWND window;
        gdi::HDC dc;
        ~Release() {
            if (dc) gdi::releaseDC(window, dc);
        }
    } release{window, dc};
    // Window drawing honours the mask once ReadHIcon has set hasMask_; DrawImageSimple always
    // paints every pixel.
    draw(static_cast<int32_t>(dc), TLeft, TTop, hasMask_);
}

}  // namespace zorbel::imaging
