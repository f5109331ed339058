/*
 * Wraps one 24-bit bitmap for script callers and keeps its device context, bitmap handle and pixel
 * address together in surface_. Every method that touches pixels reads Width, Height and
 * BytesPerScanLine from that one header, so Create or CreateDIB has to run before RandomiseBits,
 * Resample or the blits can do anything. Pixels arrive from a picture, a device context, a
 * captured window or a JPEG file, all through LoadPictureBlt or the JPEG helpers. They leave
 * through PaintPicture, the clipboard, a resampled copy or a JPEG file. ClearUp, which the
 * destructor also calls, gives the handles back.
 */
#include "imaging/dib_section.hpp"

#include <cmath>

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"
#include "imaging/imaging_messages.hpp"
#include "imaging/jpeg_codec.hpp"
#include "imaging/resample.hpp"
#include "imaging/window_surfaces.hpp"
#include "platform/system/random.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/blit.hpp"
#include "platform/gdi/clipboard.hpp"
#include "platform/gdi/contexts.hpp"
#include "platform/gdi/surfaces.hpp"

namespace zorbel::imaging {

namespace {

using gdi::Handle;

// Widens a 32-bit value from a script into a platform handle.
Handle toHandle(int32_t value) { return static_cast<Handle>(value); }

// Rounds 255 times the next random number to the nearest integer.
uint8_t randomByte() { return static_cast<uint8_t>(std::nearbyint(255.0 * system::nextRandom())); }

// A memory context on the screen with a bitmap selected; undoes both when it goes.
class SelectedBitmap {
public:
    explicit SelectedBitmap(Handle bitmap) : dc_(gdi::createCompatibleDC(0)) {
        if (dc_) previous_ = gdi::selectObject(dc_, bitmap);
    }
    ~SelectedBitmap() {
        // The old object goes back into the context before the context is deleted, so the borrowed
        // bitmap is no longer selected when the context goes.
        if (previous_) gdi::selectObject(dc_, previous_);
        if (dc_) gdi::deleteDC(dc_);
    }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;
    // Reports 0 unless the bitmap really was selected, so callers never blit from a context that
    // lacks it.
    Handle dc() const { return previous_ ? dc_ : 0; }

private:
    Handle dc_;
    Handle previous_ = 0;
};

}  // namespace

// Builds the script-visible table once and keeps it static. The -1 defaults for width and height
// mean the bitmap's own size, as LoadPictureBlt reads them. Resample takes height first and width
// second.
const ClassInfo& DIBSection::typeInfo() {
    using P = Param;
    static const ClassInfo info =
        ClassBuilder<DIBSection>("DIBSection", &zorbelIdentity("DIBSection"))
            .method("CopyToClipboard", &DIBSection::CopyToClipboard, {P::opt("bAsDIB", true)})
            .method("CreateDIB", &DIBSection::CreateDIB, {"lHDC", "lWidth", "lHeight", "hDib"})
            .method("CreateFromPicture", &DIBSection::CreateFromPicture, {"picThis"})
            .method("Create", &DIBSection::Create, {"lWidth", "lHeight"})
            .property("BytesPerScanLine", &DIBSection::BytesPerScanLine)
            .property("Width", &DIBSection::Width)
            .property("Height", &DIBSection::Height)
            .method("LoadPictureBlt", &DIBSection::LoadPictureBlt,
                    {"lHDC", P::opt("lSrcLeft", 0), P::opt("lSrcTop", 0), P::opt("lSrcWidth", -1),
                     P::opt("lSrcHeight", -1), P::opt("eRop", kPlainCopy)})
            .method("PaintPicture", &DIBSection::PaintPicture,
                    {"lHDC", P::opt("lDestLeft", 0), P::opt("lDestTop", 0), P::opt("lDestWidth", -1),
                     P::opt("lDestHeight", -1), P::opt("lSrcLeft", 0), P::opt("lSrcTop", 0),
                     P::opt("eRop", kPlainCopy)})
            .property("hDC", &DIBSection::hDC)
            .property("hDib", &DIBSection::hDib)
            .property("DIBSectionBitsPtr", &DIBSection::DIBSectionBitsPtr)
            .method("RandomiseBits", &DIBSection::RandomiseBits, {P::opt("bGray", false)})
            .method("ClearUp", &DIBSection::ClearUp)
            .method("Resample", &DIBSection::Resample, {"lNewHeight", "lNewWidth"})
            .method("CaptureWindow", &DIBSection::CaptureWindow,
                    {P::opt("hwnd", 0), P::opt("lSrcLeft", 0), P::opt("lSrcTop", 0), P::opt("lSrcWidth", -1),
                     P::opt("lSrcHeight", -1), P::opt("eRop", kPlainCopy)})
            .method("LoadJPEG", &DIBSection::LoadJPEG, {"Filename"})
            .method("SaveJPEG", &DIBSection::SaveJPEG, {"Filename", P::opt("lQuality", 90)})
            .build();
    return info;
}

// Works in 64 bits so that 3 x width cannot wrap before the range check. For example, width 5
// gives 15, which rounds up to 16; width 4 gives 12, which stays 12.
int32_t bytesPerScanLine24(int32_t width) {
    int64_t bytes = 3 * static_cast<int64_t>(width);
    if (bytes > INT32_MAX || bytes < INT32_MIN || bytes >= 2147483645) throw Error::runtime(err::kOverflow);
    return static_cast<int32_t>((bytes + 3) & ~int64_t{3});
}

DIBSection::~DIBSection() { ClearUp(); }

// Computed from the header on every call, so it follows the current width and can raise overflow
// just as bytesPerScanLine24 does.
int32_t DIBSection::BytesPerScanLine() const { return bytesPerScanLine24(Width()); }

bool DIBSection::Create(int32_t lWidth, int32_t lHeight) {
    // Releases any earlier bitmap first so its handles are not lost when surface_ takes new ones.
    ClearUp();
    // Hands a new memory context to surface_.createIn along with a callback that builds the bitmap
    // in it. The callback throws away the handle it gets back.
    return surface_.createIn(gdi::createCompatibleDC(0), [&](gdi::HDC dc) {
        int32_t handle = 0;
        return CreateDIB(static_cast<int32_t>(dc), lWidth, lHeight, handle);
    });
}

bool DIBSection::CreateDIB(int32_t lHDC, int32_t lWidth, int32_t lHeight, int32_t& hDib) {
    // Always asks for 24 bits per pixel, with bytesPerScanLine24 as the row rule and no colour
    // table.
    const bool made = surface_.createBitmap(lHDC, lWidth, lHeight, 24, bytesPerScanLine24, nullptr);
    // Whatever surface_.dib holds is reported back, even when the bitmap could not be made.
    hDib = static_cast<int32_t>(surface_.dib);
    return made;
}

// Returns an empty Variant on every path, so a failure is silent. Only a missing picture raises an
// error.
Variant DIBSection::CreateFromPicture(Ref<PictureObject>& picThis) {
    if (!picThis) throw Error::runtime(err::kObjectNotSet);
    Handle bitmap = picThis->picture().handle;
    gdi::BitmapDescription description;
    if (!gdi::getBitmapDescription(bitmap, description)) return Variant();
    // Sizes this bitmap from the picture's own bitmap before copying it in.
    if (!Create(description.width, description.height)) return Variant();
    SelectedBitmap source(bitmap);
    if (source.dc()) LoadPictureBlt(static_cast<int32_t>(source.dc()), 0, 0, -1, -1, kPlainCopy);
    return Variant();
}

void DIBSection::LoadPictureBlt(int32_t lHDC, int32_t lSrcLeft, int32_t lSrcTop, int32_t lSrcWidth,
                                int32_t lSrcHeight, int32_t eRop) {
    // A negative size means this bitmap's full extent. For example, -1 on a 640-wide bitmap copies
    // 640 columns.
    int32_t w = lSrcWidth < 0 ? Width() : lSrcWidth;
    int32_t h = lSrcHeight < 0 ? Height() : lSrcHeight;
    // Always writes to the top-left corner of this bitmap. Only the source position can be chosen.
    gdi::bitBlt(surface_.dc, 0, 0, w, h, toHandle(lHDC), lSrcLeft, lSrcTop, static_cast<uint32_t>(eRop));
}

void DIBSection::PaintPicture(int32_t lHDC, int32_t lDestLeft, int32_t lDestTop, int32_t lDestWidth,
                              int32_t lDestHeight, int32_t lSrcLeft, int32_t lSrcTop, int32_t eRop) {
    surface_.paint(lHDC, lDestLeft, lDestTop, lDestWidth, lDestHeight, lSrcLeft, lSrcTop, eRop);
}

void DIBSection::RandomiseBits(bool bGray) {
    // Reseeds the generator even when there are no pixels to fill.
    system::randomize();
    if (!surface_.bits) return;
    const size_t stride = static_cast<size_t>(BytesPerScanLine());
    if (bGray) {
        for (int32_t r = 0; r < Height(); ++r)
            for (int32_t x = 0; x < Width(); ++x) {
                uint8_t* p = surface_.bits + r * stride + 3 * static_cast<size_t>(x);
                // Writes the same value to blue, green and red, which gives a grey pixel.
                p[0] = p[1] = p[2] = randomByte();
            }
        return;
    }
    // Walks column by column, so random values land in a different order from the grey branch.
    for (int32_t x = 0; x < Width(); ++x)
        for (int32_t r = 0; r < Height(); ++r) {
            uint8_t* p = surface_.bits + r * stride + 3 * static_cast<size_t>(x);
            // Blue stays at zero; only green and red are random.
            p[0] = 0;
            p[1] = randomByte();
            p[2] = randomByte();
        }
}

void DIBSection::ClearUp() { surface_.release(); }

// Always returns a new object on success and never changes this one.
Ref<DIBSection> DIBSection::Resample(int32_t lNewHeight, int32_t lNewWidth) {
    Ref<DIBSection> result = makeRef<DIBSection>();
    if (!result->Create(lNewWidth, lNewHeight)) return nullptr;
    // Same size is a plain copy from this bitmap's own context, and it runs before the size check.
    // A 1x1 bitmap resampled to 1x1 is therefore copied, while a 1x1 bitmap resampled to 2x2
    // raises subscript out of range.
    if (lNewWidth == Width() && lNewHeight == Height()) {
        result->LoadPictureBlt(hDC(), 0, 0, -1, -1, kPlainCopy);
        return result;
    }
    // Bilinear sampling needs at least two rows and two columns of source.
    if (Width() < 2 || Height() < 2) throw Error::runtime(err::kSubscriptOutOfRange);
    if (!surface_.bits) return nullptr;  // no pixels to sample
    // Both buffers pass their own row strides, because the padding differs when the widths differ.
    PixelBuffer source{surface_.bits, Width(), Height(), static_cast<size_t>(BytesPerScanLine())};
    PixelBuffer target{result->surface_.bits, lNewWidth, lNewHeight, static_cast<size_t>(result->BytesPerScanLine())};
    resampleBilinear(source, target);
    return result;
}

void DIBSection::CaptureWindow(int32_t hwnd, int32_t lSrcLeft, int32_t lSrcTop, int32_t lSrcWidth,
                               int32_t lSrcHeight, int32_t eRop) {
    // Without a foreground window the screen stands in for the default window.
    connectWindowSurfaces();
    // A handle of 0 means the foreground window.
    gdi::HWND window = hwnd != 0 ? toHandle(hwnd) : gdi::foregroundWindow();
    Handle dc = gdi::getDC(window);
    // Without a context nothing is copied and nothing is reported.
    if (!dc) return;
    LoadPictureBlt(static_cast<int32_t>(dc), lSrcLeft, lSrcTop, lSrcWidth, lSrcHeight, eRop);
    // Released only after the blit, because LoadPictureBlt reads through this context.
    gdi::releaseDC(window, dc);
}

bool DIBSection::CopyToClipboard(bool bAsDIB) {
    if (bAsDIB) {
        // Asking for DIB format never touches the clipboard and returns false.
        showMessage("I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!", MessageIcon::None);
        return false;
    }
    Handle screen = gdi::getDC(0);
    Handle memory = screen ? gdi::createCompatibleDC(screen) : 0;
    // The copy is a bitmap compatible with the screen, sized like this bitmap, and each step runs
    // only when the one before it succeeded.
    Handle bitmap = memory ? gdi::createCompatibleBitmap(screen, Width(), Height()) : 0;
    bool handedOver = false;
    if (bitmap) {
        Handle previous = gdi::selectObject(memory, bitmap);
        PaintPicture(static_cast<int32_t>(memory), 0, 0, -1, -1, 0, 0, kPlainCopy);
        // Puts the old object back so the bitmap is no longer selected in the memory context when
        // it is handed over.
        gdi::selectObject(memory, previous);
        if (gdi::openClipboard(0)) {
            gdi::emptyClipboard();
            // When the clipboard accepts the bitmap, the bitmap belongs to the clipboard and is
            // not deleted here.
            handedOver = gdi::setClipboardData(gdi::kClipboardBitmap, bitmap) != 0;
            gdi::closeClipboard();
        }
        if (!handedOver) gdi::deleteObject(bitmap);  // the clipboard did not take it
    }
    // Cleans up in the reverse order of creation: first the memory context, then the screen
    // context.
    if (memory) gdi::deleteDC(memory);
    if (screen) gdi::releaseDC(0, screen);
    return handedOver;
}

// Both JPEG routines work on this object through the shared JPEG code. SaveJPEG's quality defaults
// to 90 through the script table.
bool DIBSection::LoadJPEG(std::string Filename) { return loadJpeg(*this, Filename); }

bool DIBSection::SaveJPEG(std::string Filename, int32_t lQuality) { return saveJpeg(*this, Filename, lQuality); }

}  // namespace zorbel::imaging
