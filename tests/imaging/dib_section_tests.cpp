/*
 * Tests DIBSection, a 24-bit image whose rows are padded to four bytes and stored bottom row
 * first: scanline sizes and their overflow limits, the state left by a failed Create, bilinear
 * resampling checked against a written-out rule, RandomiseBits, blits to and from device contexts,
 * import from a picture, the clipboard, and defaults through dispatch. Tests that would show a
 * message box install BoxRecorder, whose hook captures the text and answers IDOK.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/error.hpp"
#include "imaging/dib_section.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/blit.hpp"
#include "platform/gdi/clipboard.hpp"
#include "platform/gdi/contexts.hpp"
#include "platform/window/message_box.hpp"

namespace zorbel::imaging {
namespace {

// Address of the pixel's blue byte. Bytes run blue, green, red, and row counts storage rows, so
// row 0 is the bottom of the image.
uint8_t* pixel(DIBSection& d, int32_t x, int32_t row) { return d.bits() + row * d.BytesPerScanLine() + 3 * x; }

void setPixel(DIBSection& d, int32_t x, int32_t row, uint8_t b, uint8_t g, uint8_t r) {
    uint8_t* p = pixel(d, x, row);
    p[0] = b, p[1] = g, p[2] = r;
}

// Captures message boxes while alive.
struct BoxRecorder {
    std::vector<std::string> texts;
    // Only one hook is in place at a time. The destructor removes it, so capture lasts only for
    // the enclosing test.
    BoxRecorder() {
        window::setMessageBoxHook([this](const std::string& text, const std::string&, uint32_t) {
            texts.push_back(text);
            return std::optional<int>(window::IDOK);
        });
    }
    ~BoxRecorder() { window::setMessageBoxHook(nullptr); }
};

TEST(DIBSectionTest, BytesPerScanLine) {
    Ref<DIBSection> d = makeRef<DIBSection>();
    const int32_t widths[] = {1, 2, 3, 4, 5};
    // Three bytes per pixel rounded up to a multiple of four: width 1 gives 3 and then 4, width 4
    // gives 12, width 5 gives 15 and then 16.
    const int32_t expected[] = {4, 8, 12, 12, 16};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(d->Create(widths[i], 1));
        EXPECT_EQ(d->BytesPerScanLine(), expected[i]);
    }
    // 715827881 * 3 = 2147483643 rounds up to 2147483644, which fits in int32. 715827882 * 3 =
    // 2147483646 rounds up to 2147483648, which does not fit, so it raises kOverflow.
    EXPECT_EQ(bytesPerScanLine24(715827881), 2147483644);
    for (int32_t w : {715827882, 800000000}) {
        try {
            bytesPerScanLine24(w);
            ADD_FAILURE() << w;
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), err::kOverflow);
        }
    }
}

TEST(DIBSectionTest, HeightTimesRowOverflowRaises) {
    Ref<DIBSection> d = makeRef<DIBSection>();
    int32_t handle = 0;
    // 100000 rows of 300000 bytes cannot be sized in 32 bits, so CreateDIB raises. Create reports
    // a refused size by returning false and leaves no device context.
    EXPECT_THROW(d->CreateDIB(0, 100000, 100000, handle), Error);
    EXPECT_FALSE(d->Create(20000, 20000));  // 1.2 GB: refused, not allocated
    EXPECT_EQ(d->hDC(), 0);
}

TEST(DIBSectionTest, FailedCreateKeepsRequestedSize) {
    Ref<DIBSection> d = makeRef<DIBSection>();
    // A zero width fails, yet Height keeps the requested 10. RandomiseBits and repeated ClearUp on
    // the empty image must not fail.
    EXPECT_FALSE(d->Create(0, 10));
    EXPECT_EQ(d->hDC(), 0);
    EXPECT_EQ(d->hDib(), 0);
    EXPECT_EQ(d->DIBSectionBitsPtr(), 0);
    EXPECT_EQ(d->Width(), 0);
    EXPECT_EQ(d->Height(), 10);
    d->RandomiseBits(false);  // no pixels: nothing is touched
    d->ClearUp();
    d->ClearUp();
}

TEST(DIBSectionTest, ResampleExampleValues) {
    // 2 x 2 to width 4, height 2: columns 0, 0.25, 0.5, 0.75; rows 0 and 0.5.
    Ref<DIBSection> d = makeRef<DIBSection>();
    ASSERT_TRUE(d->Create(2, 2));
    setPixel(*d, 0, 0, 0, 10, 100);
    setPixel(*d, 1, 0, 255, 20, 101);
    setPixel(*d, 0, 1, 100, 30, 0);
    setPixel(*d, 1, 1, 55, 41, 200);
    // Resample takes the height first, then the width. Steps are (W-1)/newW = 0.25 and (H-1)/newH
    // = 0.5. For example, row 1, column 1, blue: the left mix is (0+100)/2 = 50, the right mix is
    // (255+55)/2 = 155, and 0.75 * 50 + 0.25 * 155 = 76.25 rounds to 76.
    Ref<DIBSection> r = d->Resample(2, 4);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Width(), 4);
    EXPECT_EQ(r->Height(), 2);
    // Row 0 samples storage row 0 only; row 1 mixes rows 0 and 1 half and half.
    const uint8_t expected[2][4][3] = {
        {{0, 10, 100}, {64, 12, 100}, {128, 15, 100}, {191, 18, 101}},
        {{50, 20, 50}, {76, 22, 75}, {102, 25, 100}, {129, 28, 125}},
    };
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(pixel(*r, x, row)[c], expected[row][x][c]) << row << "," << x << "," << c;
}

// The resampling rule written out directly, pixel by pixel.
uint8_t referenceSample(DIBSection& src, int32_t newW, int32_t newH, int32_t j, int32_t i, int c) {
    // Dividing W-1 by the new width keeps every sample below the last column, so x0+1 and y0+1
    // stay inside the image. The float casts follow single-precision steps. Each vertical mix is
    // rounded before the horizontal one, and nearbyint rounds halves to even.
    float xs = static_cast<float>((src.Width() - 1) / static_cast<double>(newW));
    float ys = static_cast<float>((src.Height() - 1) / static_cast<double>(newH));
    float sx = static_cast<float>(static_cast<double>(xs) * j), sy = static_cast<float>(static_cast<double>(ys) * i);
    int32_t x0 = static_cast<int32_t>(std::floor(sx)), y0 = static_cast<int32_t>(std::floor(sy));
    double fx = static_cast<float>(sx - x0), fy = static_cast<float>(sy - y0);
    auto p = [&](int32_t x, int32_t r) { return static_cast<double>(pixel(src, x, r)[c]); };
    double left = std::nearbyint((1 - fy) * p(x0, y0) + fy * p(x0, y0 + 1));
    double right = std::nearbyint((1 - fy) * p(x0 + 1, y0) + fy * p(x0 + 1, y0 + 1));
    return static_cast<uint8_t>(std::clamp(std::nearbyint((1 - fx) * left + fx * right), 0.0, 255.0));
}

TEST(DIBSectionTest, ResampleMatchesTheRuleOnRandomImages) {
    Ref<DIBSection> d = makeRef<DIBSection>();
    ASSERT_TRUE(d->Create(9, 7));
    d->RandomiseBits(false);
    for (int32_t row = 0; row < 7; ++row)
        for (int32_t x = 0; x < 9; ++x) pixel(*d, x, row)[0] = static_cast<uint8_t>(pixel(*d, x, row)[1] ^ x);
    for (auto [w, h] : {std::pair{13, 5}, std::pair{4, 3}, std::pair{30, 31}}) {
        Ref<DIBSection> r = d->Resample(h, w);
        ASSERT_TRUE(r);
        for (int32_t i = 0; i < h; ++i)
            for (int32_t j = 0; j < w; ++j)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(pixel(*r, j, i)[c], referenceSample(*d, w, h, j, i, c)) << w << "x" << h;
    }
}

TEST(DIBSectionTest, ResampleToSameSizeIsExactCopy) {
    Ref<DIBSection> d = makeRef<DIBSection>();
    ASSERT_TRUE(d->Create(5, 3));
    d->RandomiseBits(true);
    // The general rule's step of 0.8 would blend neighbours. An exact match therefore shows that
    // resampling to the source's own size copies the pixels.
    Ref<DIBSection> r = d->Resample(3, 5);
    ASSERT_TRUE(r);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(std::memcmp(pixel(*d, 0, row), pixel(*r, 0, row), 15), 0);
}

TEST(DIBSectionTest, ResampleOfOnePixelLineRaisesSubscript) {
    // With one column or one row, the rule's second sample (x0+1 or y0+1) lies outside the image,
    // and Resample raises kSubscriptOutOfRange.
    for (auto [w, h] : {std::pair{1, 5}, std::pair{5, 1}}) {
        Ref<DIBSection> d = makeRef<DIBSection>();
        ASSERT_TRUE(d->Create(w, h));
        try {
            d->Resample(3, 3);
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), err::kSubscriptOutOfRange);
        }
    }
}

TEST(DIBSectionTest, ResampleDoesNotTouchPadding) {
    Ref<DIBSection> d = makeRef<DIBSection>();
    ASSERT_TRUE(d->Create(3, 3));
    d->RandomiseBits(false);
    Ref<DIBSection> r = d->Resample(5, 5);  // rows of 15 bytes in 16
    // Five pixels fill 15 of the 16 bytes in each row, and the spare byte must stay 0.
    for (int row = 0; row < 5; ++row) EXPECT_EQ(r->bits()[row * 16 + 15], 0);
}

TEST(DIBSectionTest, RandomiseBitsRules) {
    Ref<DIBSection> d = makeRef<DIBSection>();
    ASSERT_TRUE(d->Create(7, 4));
    // With false, blue stays 0 and green gets random values. With true, each pixel is grey, with
    // all three channels equal. Either way the three padding bytes after 21 image bytes stay 0.
    d->RandomiseBits(false);
    bool anyNonZero = false;
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(pixel(*d, x, row)[0], 0);
            anyNonZero |= pixel(*d, x, row)[1] != 0;
        }
    EXPECT_TRUE(anyNonZero);
    d->RandomiseBits(true);
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(pixel(*d, x, row)[0], pixel(*d, x, row)[1]);
            EXPECT_EQ(pixel(*d, x, row)[1], pixel(*d, x, row)[2]);
        }
    for (int row = 0; row < 4; ++row) EXPECT_EQ(d->bits()[row * 24 + 21], 0);  // padding
}

TEST(DIBSectionTest, PaintAndLoadWithDefaultsCopyWholeImage) {
    Ref<DIBSection> a = makeRef<DIBSection>(), b = makeRef<DIBSection>();
    ASSERT_TRUE(a->Create(4, 3));
    ASSERT_TRUE(b->Create(4, 3));
    a->RandomiseBits(false);
    // A width and height of -1 mean the whole image, so 4 x 3 pixels are copied both ways.
    a->PaintPicture(b->hDC(), 0, 0, -1, -1, 0, 0, kPlainCopy);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(std::memcmp(pixel(*a, 0, row), pixel(*b, 0, row), 12), 0);
    Ref<DIBSection> c = makeRef<DIBSection>();
    ASSERT_TRUE(c->Create(4, 3));
    c->LoadPictureBlt(a->hDC(), 0, 0, -1, -1, kPlainCopy);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(std::memcmp(pixel(*a, 0, row), pixel(*c, 0, row), 12), 0);
    // Device row 0 is the top: storage row 2.
    setPixel(*a, 0, 2, 1, 2, 3);
    // Storage row 2 is the device's top row. The stored bytes blue 1, green 2, red 3 read back as
    // rgb(3, 2, 1).
    EXPECT_EQ(gdi::getPixel(static_cast<gdi::HDC>(a->hDC()), 0, 0), gdi::rgb(3, 2, 1));
}

TEST(DIBSectionTest, CreateFromPictureCopiesBitmap) {
    gdi::HBITMAP bitmap = gdi::createBitmap(3, 2, 24);
    auto b = gdi::bitmapOf(bitmap);
    // Bitmap row 1 is the bottom of a two-row image, so it lands in storage row 0 of the DIB, with
    // blue 0xEF and red 0xAB.
    b->setRaw(2, 1, 0x00ABCDEF);  // bottom right
    Ref<PictureObject> picture =
        PictureObject::make(gdi::Picture{bitmap, gdi::PictureType::Bitmap, 3, 2, 0});
    Ref<DIBSection> d = makeRef<DIBSection>();
    EXPECT_TRUE(d->CreateFromPicture(picture).isEmpty());
    EXPECT_EQ(d->Width(), 3);
    EXPECT_EQ(d->Height(), 2);
    EXPECT_EQ(pixel(*d, 2, 0)[0], 0xEF);
    EXPECT_EQ(pixel(*d, 2, 0)[2], 0xAB);
}

TEST(DIBSectionTest, CopyToClipboard) {
    BoxRecorder boxes;
    Ref<DIBSection> d = makeRef<DIBSection>();
    ASSERT_TRUE(d->Create(2, 2));
    // Asking for DIB format shows this box and returns false. With false the image goes on the
    // clipboard as a bitmap. Storage row 1 of a two-row image is bitmap row 0, and blue 9, green
    // 8, red 7 read back as rgb(7, 8, 9).
    EXPECT_FALSE(d->CopyToClipboard(true));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "I don't know how to put a DIB on the clipboard! Copy as bitmap instead!!!");
    setPixel(*d, 1, 1, 9, 8, 7);
    EXPECT_TRUE(d->CopyToClipboard(false));
    gdi::HBITMAP onClipboard = gdi::getClipboardData(gdi::kClipboardBitmap);
    ASSERT_NE(onClipboard, 0u);
    auto b = gdi::bitmapOf(onClipboard);
    EXPECT_EQ(b->colorOfRaw(b->rawAt(1, 0)), gdi::rgb(7, 8, 9));
}

TEST(DIBSectionTest, DispatchDefaults) {
    BoxRecorder boxes;
    Ref<DIBSection> d = makeRef<DIBSection>();
    d->invoke("Create", com::kMethod, {Variant(2), Variant(2)});
    // Called with no argument, CopyToClipboard takes the DIB path: it returns false and shows one
    // box. BytesPerScanLine of a width of 2 is 6 rounded up to 8.
    EXPECT_FALSE(d->invoke("CopyToClipboard", com::kMethod).toBool());
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(d->invoke("BytesPerScanLine", com::kGet).toLong(), 8);
}

}  // namespace
}  // namespace zorbel::imaging
