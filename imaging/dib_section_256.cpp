/*
 * Wraps an 8-bit palette bitmap for script callers, whose pixels are indices into a colour table
 * of up to 256 entries held by its memory context. A new bitmap starts with a grey ramp, so index
 * i shows grey level i. Effects such as fade, lightness, grey scale and invert change only that
 * colour table, never the pixel indices. work_ is a scratch table: readTable fills it, and
 * rewriteTable reads it to build the new table, so each effect reads before it rewrites.
 */
#include "imaging/dib_section_256.hpp"

#include <algorithm>
#include <cmath>

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"
#include "imaging/color_math.hpp"
#include "platform/system/random.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/blit.hpp"
#include "platform/gdi/contexts.hpp"

namespace zorbel::imaging {

namespace {

// Widens a 32-bit value from a script into a platform handle.
gdi::Handle toHandle(int32_t value) { return static_cast<gdi::Handle>(value); }

// Entry i is blue, green and red all set to i, so index 0 is black and index 255 is white.
std::array<gdi::RgbQuad, 256> greyRamp() {
    std::array<gdi::RgbQuad, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint8_t v = static_cast<uint8_t>(i);
        table[static_cast<size_t>(i)] = gdi::RgbQuad{v, v, v, 0};
    }
    return table;
}

// Raises overflow rather than clamping. fade uses it, so fade fails for an amount that pushes a
// channel past 255.
uint8_t checkedByte(int64_t v) {
    if (v < 0 || v > 255) throw Error::runtime(err::kOverflow);
    return static_cast<uint8_t>(v);
}

// Pins any value into 0..255. For example, -20 becomes 0 and 300 becomes 255.
uint8_t clampedByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// The Color property takes an index and has both a getter and a setter. The colour work lives in
// fade, AdjustLightness, GrayScale, Invert and CopyPalette.
const ClassInfo& DIBSection256::typeInfo() {
    using P = Param;
    static const ClassInfo info =
        ClassBuilder<DIBSection256>("DIBSection256", &zorbelIdentity("DIBSection256"))
            .method("CreateDIB", &DIBSection256::CreateDIB, {"lHDC", "lWidth", "lHeight", "hDib"})
            .method("CreateFromPicture", &DIBSection256::CreateFromPicture, {"picThis"})
            .method("Create", &DIBSection256::Create, {"lWidth", "lHeight"})
            .property("BytesPerScanLine", &DIBSection256::BytesPerScanLine)
            .property("Width", &DIBSection256::Width)
            .property("Height", &DIBSection256::Height)
            .method("LoadPictureBlt", &DIBSection256::LoadPictureBlt,
                    {"lHDC", P::opt("lSrcLeft", 0), P::opt("lSrcTop", 0), P::opt("lSrcWidth", -1),
                     P::opt("lSrcHeight", -1), P::opt("eRop", kPlainCopy)})
            .method("PaintPicture", &DIBSection256::PaintPicture,
                    {"lHDC", P::opt("lDestLeft", 0), P::opt("lDestTop", 0), P::opt("lDestWidth", -1),
                     P::opt("lDestHeight", -1), P::opt("lSrcLeft", 0), P::opt("lSrcTop", 0),
                     P::opt("eRop", kPlainCopy)})
            .property("hDC", &DIBSection256::hDC)
            .property("hDib", &DIBSection256::hDib)
            .property("DIBSectionBitsPtr", &DIBSection256::DIBSectionBitsPtr)
            .method("RandomiseBits", &DIBSection256::RandomiseBits)
            .method("ClearUp", &DIBSection256::ClearUp)
            .method("fade", &DIBSection256::fade, {"lAmount"})
            .property("Color", &DIBSection256::Color, &DIBSection256::setColor, {"nIndex", "value"})
            .method("AdjustLightness", &DIBSection256::AdjustLightness, {"lAmount"})
            .method("GrayScale", &DIBSection256::GrayScale)
            .method("Invert", &DIBSection256::Invert)
            .method("CopyPalette", &DIBSection256::CopyPalette, {"cDib"})
            .method("HLSToRGB", &DIBSection256::HLSToRGB, {"h", "s", "l", "R", "g", "b"})
            .build();
    return info;
}

// Rounds width up to a multiple of 4 by adding 3 and clearing the low two bits. For example, width
// 5 gives 8 and width 8 stays 8. Overflow is raised when width + 3 passes INT32_MAX.
int32_t bytesPerScanLine8(int32_t width) {
    int64_t padded = int64_t{width} + 3;
    if (padded > INT32_MAX) throw Error::runtime(err::kOverflow);
    return static_cast<int32_t>(padded & ~int64_t{3});
}

DIBSection256::~DIBSection256() { ClearUp(); }

int32_t DIBSection256::BytesPerScanLine() const { return bytesPerScanLine8(Width()); }

bool DIBSection256::CreateDIB(int32_t lHDC, int32_t lWidth, int32_t lHeight, int32_t& hDib) {
    const auto ramp = greyRamp();
    // Always 8 bits per pixel, starting with the grey ramp as the colour table.
    const bool made = surface_.createBitmap(lHDC, lWidth, lHeight, 8, bytesPerScanLine8, ramp.data());
    hDib = static_cast<int32_t>(surface_.dib);
    return made;
}

bool DIBSection256::Create(int32_t lWidth, int32_t lHeight) {
    ClearUp();
    // The display context is needed only as the model for the memory context, so it is deleted
    // straight away.
    gdi::HDC display = gdi::createDisplayDC();
    gdi::HDC context = gdi::createCompatibleDC(display);
    if (display) gdi::deleteDC(display);
    // surface_.createIn receives the new memory context and a callback that builds the bitmap in
    // it through CreateDIB.
    return surface_.createIn(context, [&](gdi::HDC dc) {
        int32_t handle = 0;
        return CreateDIB(static_cast<int32_t>(dc), lWidth, lHeight, handle);
    });
}

Variant DIBSection256::CreateFromPicture(Ref<PictureObject>& picThis) {
    if (!picThis) throw Error::runtime(err::kObjectNotSet);
    gdi::HBITMAP bitmap = picThis->picture().handle;
    gdi::BitmapDescription description;
    if (!gdi::getBitmapDescription(bitmap, description)) return Variant();
    if (!Create(description.width, description.height)) return Variant();
    gdi::HDC memory = gdi::createCompatibleDC(0);
    gdi::HGDIOBJ previous = gdi::selectObject(memory, bitmap);
    // The source's colour table is read into work_ only when the bitmap could be selected.
    // Otherwise n stays 0 and the grey ramp is used.
    uint32_t n = previous ? gdi::getDIBColorTable(memory, 0, 256, work_.data()) : 0;
    // Pictures with a colour table keep their indices; others take the nearest grey level.
    const auto ramp = greyRamp();
    // A copy of the header, so the conversion request does not change the stored header.
    gdi::BitmapInfoHeader target = surface_.header;
    target.clrUsed = n > 0 ? n : 256;
    // Converts every row of the picture into this bitmap's indices, reading into a buffer of
    // Height x BytesPerScanLine bytes.
    gdi::getDIBits(bitmap, 0, static_cast<uint32_t>(Height()), surface_.bits,
                   static_cast<size_t>(Height()) * static_cast<size_t>(BytesPerScanLine()), target,
                   n > 0 ? work_.data() : ramp.data());
    if (n > 0) gdi::setDIBColorTable(surface_.dc, 0, 256, work_.data());
    // The picture's bitmap is deselected before its temporary context is deleted.
    if (previous) gdi::selectObject(memory, previous);
    gdi::deleteDC(memory);
    return Variant();
}

void DIBSection256::LoadPictureBlt(int32_t lHDC, int32_t lSrcLeft, int32_t lSrcTop, int32_t lSrcWidth,
                                   int32_t lSrcHeight, int32_t eRop) {
    // Takes the source context's colour table first, when it has one. Only those n entries are
    // copied; the rest keep their values.
    uint32_t n = gdi::getDIBColorTable(toHandle(lHDC), 0, 256, work_.data());
    if (n > 0) gdi::setDIBColorTable(surface_.dc, 0, n, work_.data());
    // A negative size means this bitmap's full extent, and the copy always lands at this bitmap's
    // top-left corner.
    int32_t w = lSrcWidth < 0 ? Width() : lSrcWidth;
    int32_t h = lSrcHeight < 0 ? Height() : lSrcHeight;
    gdi::bitBlt(surface_.dc, 0, 0, w, h, toHandle(lHDC), lSrcLeft, lSrcTop, static_cast<uint32_t>(eRop));
}

void DIBSection256::PaintPicture(int32_t lHDC, int32_t lDestLeft, int32_t lDestTop, int32_t lDestWidth,
                                 int32_t lDestHeight, int32_t lSrcLeft, int32_t lSrcTop, int32_t eRop) {
    surface_.paint(lHDC, lDestLeft, lDestTop, lDestWidth, lDestHeight, lSrcLeft, lSrcTop, eRop);
}

void DIBSection256::RandomiseBits() {
    system::randomize();
    if (!surface_.bits) return;
    const size_t stride = static_cast<size_t>(BytesPerScanLine());
    // Each pixel gets a random index, so the picture shows whatever the current table holds at
    // that index.
    for (int32_t r = 0; r < Height(); ++r)
        for (int32_t x = 0; x < Width(); ++x)
            surface_.bits[r * stride + static_cast<size_t>(x)] = static_cast<uint8_t>(std::nearbyint(255.0 * system::nextRandom()));
}

void DIBSection256::ClearUp() { surface_.release(); }

// Returns the number of entries read, which is 0 when this context has no table.
uint32_t DIBSection256::readTable() { return gdi::getDIBColorTable(surface_.dc, 0, 256, work_.data()); }

template <class Rule>
void DIBSection256::rewriteTable(uint32_t n, Rule rule) {
    // Starts from zeros and writes all 256 entries back, so entries the loop does not reach become
    // black.
    Table fresh{};
    for (uint32_t i = 0; i <= n; ++i) fresh[i] = rule(work_[i]);
    gdi::setDIBColorTable(surface_.dc, 0, 256, fresh.data());
}

void DIBSection256::fade(int32_t lAmount) {
    uint32_t n = readTable();
    rewriteTable(n, [lAmount](const gdi::RgbQuad& q) {
        // Scales each channel by lAmount/255 using integer division. For example, amount 128 on
        // channel 200 gives 25600/255 = 100. Amount 510 on channel 255 gives 510, which raises
        // overflow.
        auto scale = [lAmount](uint8_t c) { return checkedByte(int64_t{lAmount} * c / 255); };
        return gdi::RgbQuad{scale(q.blue), scale(q.green), scale(q.red), 0};
    });
}

void DIBSection256::AdjustLightness(int32_t lAmount) {
    uint32_t n = readTable();
    // Without a table the bitmap is left untouched.
    if (n == 0) return;
    rewriteTable(n, [lAmount](const gdi::RgbQuad& q) {
        float h, s, l;
        rgbToHls(q.red, q.green, q.blue, h, s, l);
        // Multiplies lightness by lAmount/100, so 50 halves it and 150 raises it by half. Each
        // channel is then clamped instead of raising an error.
        float lighter = static_cast<float>(lAmount / 100.0 * l);
        int32_t r, g, b;
        hlsToRgb(h, s, lighter, r, g, b);
        return gdi::RgbQuad{clampedByte(b), clampedByte(g), clampedByte(r), 0};
    });
}

void DIBSection256::GrayScale() {
    uint32_t n = readTable();
    if (n == 0) return;
    rewriteTable(n, [](const gdi::RgbQuad& q) {
        // The weights add up to 1000, so white stays 255. Pure red 255 gives 222 x 255 / 1000 =
        // 56.61, which rounds to 57.
        auto v = static_cast<uint8_t>(std::nearbyint((222.0 * q.red + 707.0 * q.green + 71.0 * q.blue) / 1000.0));
        return gdi::RgbQuad{v, v, v, 0};
    });
}

void DIBSection256::Invert() {
    uint32_t n = readTable();
    rewriteTable(n, [](const gdi::RgbQuad& q) {
        // Each channel becomes 255 minus itself, so applying Invert twice gives back the same
        // table entries.
        return gdi::RgbQuad{static_cast<uint8_t>(255 - q.blue), static_cast<uint8_t>(255 - q.green),
                            static_cast<uint8_t>(255 - q.red), 0};
    });
}

int32_t DIBSection256::Color(int16_t nIndex) const {
    gdi::RgbQuad entry;
    // Returns -1 when the entry cannot be read, for example when there is no table.
    if (gdi::getDIBColorTable(surface_.dc, static_cast<uint32_t>(nIndex), 1, &entry) != 1) return -1;
    // Packs red in the low byte, then green, then blue. Red 1, green 2 and blue 3 give 1 + 512 +
    // 196608 = 197121.
    return entry.red + 256 * entry.green + 65536 * entry.blue;
}

void DIBSection256::setColor(int16_t nIndex, int32_t value) {
    auto c = static_cast<uint32_t>(value);
    // Unpacks in the same layout that Color packs, so setColor(i, Color(i)) stores the same entry.
    // The highest byte of value is ignored.
    gdi::RgbQuad entry{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0};
    gdi::setDIBColorTable(surface_.dc, static_cast<uint32_t>(nIndex), 1, &entry);
}

void DIBSection256::CopyPalette(Ref<DIBSection256>& cDib) {
    if (!cDib) throw Error::runtime(err::kObjectNotSet);
    // Reads the other bitmap's table through its context. When that bitmap has no table, this one
    // is left as it was.
    uint32_t n = gdi::getDIBColorTable(toHandle(cDib->hDC()), 0, 256, work_.data());
    if (n > 0) gdi::setDIBColorTable(surface_.dc, 0, 256, work_.data());
}

// Exposes the colour conversion to scripts, returning red, green and blue through the reference
// arguments.
void DIBSection256::HLSToRGB(float& h, float& s, float& l, int32_t& R, int32_t& g, int32_t& b) {
    hlsToRgb(h, s, l, R, g, b);
}

}  // namespace zorbel::imaging
