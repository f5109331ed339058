/*
 * Tests that icons loaded from icon files can be read into 24-bit pixel data, drawn to memory
 * contexts and window surfaces, and rebuilt from a bitmap. Each test writes a fixture icon file to
 * a temporary folder through iconOf, then asks the loaded FileIcon for a handle, picture or image.
 * The result is checked pixel by pixel against pixelOf, which reads the fixture's stored bytes
 * directly. Canvas supplies a filled 32-bit memory context, so any pixel a draw leaves untouched
 * still shows the fill colour. ImageData24 entries are numbered from 1 in row order from the top,
 * so pixel (col, row) is entry row * width + col + 1.
 */
#include <gtest/gtest.h>

#include "imaging/file_icon.hpp"
#include "imaging/image_data24.hpp"
#include "imaging/memory_canvas.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/blit.hpp"
#include "platform/gdi/brushes_palettes.hpp"
#include "platform/gdi/contexts.hpp"
#include "platform/gdi/surfaces.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/pe_fixture.hpp"
#include "tests/support/picture_fixtures.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::imaging {
namespace {

using zorbel::testing::errorOf;
using zorbel::testing::PeBytes;

// An icon loaded from a file holding the given images.
Ref<FileIcon> iconOf(const std::vector<PeBytes>& images, const PeBytes* fileBytes = nullptr) {
    zorbel::testing::TempFolder folder;
    // When fileBytes is given it is written exactly as passed and images is ignored, so a test can
    // hand in an icon file whose directory bytes it has edited.
    const PeBytes file = fileBytes ? *fileBytes : zorbel::testing::icoFile(images);
    zorbel::testing::writeFile(folder / "i.ico", std::string(file.begin(), file.end()));
    auto icon = makeRef<FileIcon>();
    EXPECT_TRUE(icon->LoadIcon((folder / "i.ico").string()));
    return icon;
}

// The colour of pixel (col, row) from the top of a 24-bit fixture image, and its mask bit.
struct Pixel {
    uint32_t color;
    bool transparent;
};
Pixel pixelOf(const PeBytes& image, int width, int height, int col, int row) {
    // Rows of both planes are padded to 4 bytes: for width 9 the colour row is (216 + 31) / 32 * 4
    // = 28 bytes and the mask row is (9 + 31) / 32 * 4 = 4 bytes.
    const size_t colorRow = (static_cast<size_t>(width) * 24 + 31) / 32 * 4, maskRow = (static_cast<size_t>(width) + 31) / 32 * 4;
    // Rows are stored bottom-up, so top row 0 of a 6-row image is stored row 5.
    const size_t stored = static_cast<size_t>(height - 1 - row);
    // Skips the 40-byte header; each colour pixel takes 3 bytes in blue, green, red order.
    const uint8_t* p = image.data() + 40 + stored * colorRow + 3 * static_cast<size_t>(col);
    // The mask plane begins after all height colour rows.
    const uint8_t* m = image.data() + 40 + colorRow * height + stored * maskRow;
    // Puts red in the low byte, the order the tests compare against gdi colours, and reads mask
    // bits most significant first, so column 0 is bit 7 of the row's first byte.
    return {uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16), ((m[col / 8] >> (7 - col % 8)) & 1) != 0};
}

// A memory context drawing into a w x h 32-bit bitmap, cleared to `fill`.
struct Canvas {
    Canvas(int32_t w, int32_t h, gdi::ColorRef fill = 0) : canvas(0, gdi::createBitmap(w, h, 32)) {
        // Every pixel is set one by one, so any pixel a draw skips still reads fill.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) gdi::setPixel(canvas.dc(), x, y, fill);
    }
    // Narrowed to int32_t because the drawing methods under test take the context as a 32-bit
    // number.
    int32_t dc() const { return static_cast<int32_t>(canvas.dc()); }
    gdi::ColorRef at(int32_t x, int32_t y) const { return gdi::getPixel(canvas.dc(), x, y); }
    MemoryCanvas canvas;
};

TEST(ImageData24, ReadsTheExactPixelsAndTransparencyOfAnIconHandle) {
    const int w = 9, h = 6;
    const PeBytes image = zorbel::testing::iconImage(w, h, 24, 7);
    auto icon = iconOf({image});
    const int32_t handle = icon->IconHandle(0, 1);
    ASSERT_NE(handle, 0);
    auto data = makeRef<ImageData24>();
    ASSERT_TRUE(data->ReadHIcon(handle));
    EXPECT_EQ(data->Width, w);
    EXPECT_EQ(data->Height, h);
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const Pixel expected = pixelOf(image, w, h, col, row);
            // For the 9-wide image, col 2 of row 1 is entry 1 * 9 + 2 + 1 = 12.
            const int32_t entry = row * w + col + 1;
            EXPECT_EQ(static_cast<uint32_t>(data->color(entry)), expected.color) << col << "," << row;
            EXPECT_EQ(data->mask(entry), expected.transparent ? 1 : 0) << col << "," << row;
        }
    EXPECT_EQ(data->mask(1), 1);          // top-left quarter transparent
    EXPECT_EQ(data->mask(w * h), 0);
    // One past the last entry, 9 * 6 + 1 = 55, raises the subscript error instead of reading past
    // the array.
    EXPECT_EQ(errorOf([&] { data->color(w * h + 1); }), err::kSubscriptOutOfRange);

    // Combined: transparent pixels over the background, combined by exclusive or.
    auto combined = makeRef<ImageData24>();
    ASSERT_TRUE(combined->ReadHIconCombined(handle));
    const Pixel corner = pixelOf(image, w, h, 0, 0), last = pixelOf(image, w, h, w - 1, h - 1);
    // The top-left pixel lies in the fixture's transparent quarter, so it reads as its colour
    // exclusive-or 0xFFFFFF, while the opaque last pixel keeps its colour and no mask is kept.
    EXPECT_EQ(static_cast<uint32_t>(combined->color(1)), corner.color ^ 0xFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(combined->color(w * h)), last.color);
    EXPECT_FALSE(combined->hasMask());

    // Drawn back: the top-left pixel lands at (TLeft + 1, TTop + 1); every pixel is drawn.
    Canvas canvas(w + 4, h + 4, gdi::rgb(1, 2, 3));
    // Drawn at (2, 1), the 9 x 6 image covers x 3 to 11 and y 2 to 7 of the 13 x 10 canvas, so (2,
    // 2) lies just left of it and keeps the fill.
    data->DrawImageSimple(canvas.dc(), 2, 1);
    EXPECT_EQ(canvas.at(3, 2), corner.color);
    EXPECT_EQ(canvas.at(2 + w, 1 + h), last.color);
    EXPECT_EQ(canvas.at(2, 2), gdi::rgb(1, 2, 3));
    gdi::deleteObject(static_cast<gdi::HICON>(handle));
    // Once the handle is deleted, reading it again returns false rather than raising.
    EXPECT_FALSE(data->ReadHIcon(handle));
}

TEST(ImageData24, DrawingToAWindowSkipsTransparentPixelsOnceTheMaskIsRead) {
    const int w = 4, h = 4;
    auto icon = iconOf({zorbel::testing::iconImage(w, h, 24, 5)});
    const int32_t handle = icon->IconHandle(0, 1);
    auto surface = gdi::Bitmap::create(8, 8, 32);
    constexpr gdi::HWND kWindow = 4242;
    // Only kWindow resolves to the 8 x 8 surface; the provider is reset to nullptr at the end so
    // later tests see no window surface.
    gdi::setWindowSurfaceProvider([&](gdi::HWND window) { return window == kWindow ? surface : nullptr; });
    const gdi::ColorRef paper = gdi::rgb(7, 7, 7);
    auto clear = [&] {
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) surface->setRaw(x, y, surface->rawOfColor(paper));
    };
    // Compares only the low 24 bits, dropping whatever the surface keeps in the top byte.
    auto at = [&](int32_t x, int32_t y) { return surface->colorOfRaw(surface->rawAt(x, y)) & 0xFFFFFF; };

    auto combined = makeRef<ImageData24>();
    ASSERT_TRUE(combined->ReadHIconCombined(handle));
    clear();
    combined->DrawImageSimpleToHwnd(static_cast<int32_t>(kWindow), 0, 0);
    EXPECT_NE(at(1, 1), paper);  // without a mask every pixel is drawn

    auto masked = makeRef<ImageData24>();
    ASSERT_TRUE(masked->ReadHIcon(handle));
    clear();
    // Drawn at (0, 0), the image starts at (1, 1): the transparent pixels (0, 0) and (1, 1) land
    // on (1, 1) and (2, 2), and the opaque pixel (3, 3) lands on (4, 4).
    masked->DrawImageSimpleToHwnd(static_cast<int32_t>(kWindow), 0, 0);
    EXPECT_EQ(at(1, 1), paper);  // the transparent top-left quarter stays as it was
    EXPECT_EQ(at(2, 2), paper);
    EXPECT_EQ(at(4, 4), static_cast<gdi::ColorRef>(masked->color(w * h)));
    gdi::setWindowSurfaceProvider(nullptr);
}

TEST(ImageData24, SizesSetByHandBeyondTheArraysFailAtTheFirstMissingEntry) {
    auto data = makeRef<ImageData24>();
    Canvas canvas(4, 4);
    data->DrawImageSimple(canvas.dc(), 0, 0);  // 0 x 0 draws nothing
    // Width and Height are set by hand while the pixel arrays stay empty, so the draw fails at the
    // first entry it needs.
    data->Width = 2, data->Height = 1;
    EXPECT_EQ(errorOf([&] { data->DrawImageSimple(canvas.dc(), 0, 0); }), err::kSubscriptOutOfRange);
    auto icon = iconOf({zorbel::testing::iconImage(2, 2, 24, 1)});
    // After a real read the arrays match the size, so the error can only come from the
    // coordinates: x at INT32_MAX cannot be moved right by even one pixel.
    ASSERT_TRUE(data->ReadHIcon(icon->IconHandle(0, 1)));
    EXPECT_EQ(errorOf([&] { data->DrawImageSimple(canvas.dc(), INT32_MAX, 0); }), err::kOverflow);
}

TEST(FileIconDrawing, MasksAndImagesAreDrawnPlainOrStretched) {
    const PeBytes image = zorbel::testing::iconImage(32, 32, 24, 3);
    auto icon = iconOf({image});
    Canvas canvas(70, 40, gdi::rgb(9, 9, 9));
    // Width and height 0 draw the mask at its own 32 x 32 size: the transparent top-left is white,
    // the opaque bottom-right black, and column 32 keeps the fill.
    icon->DrawIconImage(canvas.dc(), 1, ecfiMask, 0, 0, 0, 0, static_cast<int32_t>(gdi::rop::kSrcCopy));
    EXPECT_EQ(canvas.at(0, 0), gdi::rgb(255, 255, 255));
    EXPECT_EQ(canvas.at(31, 31), gdi::rgb(0, 0, 0));
    EXPECT_EQ(canvas.at(32, 0), gdi::rgb(9, 9, 9));
    // A width of 64 stretches the mask to twice its width, so x 30 shows transparent source column
    // 15 and x 40 shows opaque column 20 of row 0.
    icon->DrawIconImage(canvas.dc(), 1, ecfiMask, 0, 0, 64, 0, static_cast<int32_t>(gdi::rop::kSrcCopy));
    EXPECT_EQ(canvas.at(30, 0), gdi::rgb(255, 255, 255));
    EXPECT_EQ(canvas.at(40, 0), gdi::rgb(0, 0, 0));
    EXPECT_EQ(canvas.at(63, 31), gdi::rgb(0, 0, 0));
    EXPECT_EQ(canvas.at(64, 0), gdi::rgb(9, 9, 9));
    // Drawn at (5, 3), the last pixel (31, 31) lands at (36, 34).
    icon->DrawIconImage(canvas.dc(), 1, ecfiImage, 5, 3, 0, 0, static_cast<int32_t>(gdi::rop::kSrcCopy));
    EXPECT_EQ(canvas.at(5, 3), pixelOf(image, 32, 32, 0, 0).color);
    EXPECT_EQ(canvas.at(36, 34), pixelOf(image, 32, 32, 31, 31).color);
    // The icon holds one image, so index 2 raises the subscript error.
    EXPECT_EQ(errorOf([&] { icon->DrawIconImage(canvas.dc(), 2, ecfiImage, 0, 0, 0, 0, 0); }),
              err::kSubscriptOutOfRange);
}

TEST(FileIconDrawing, PngImagesAreKeptAndDecodedWhenTurnedIntoIcons) {
    zorbel::testing::Bytes rgba(4 * 3 * 4);
    // Pixels 0, 5 and 10 get alpha 0; the others are opaque with red 10 * i, green 100 and blue
    // 200 - i.
    for (size_t i = 0; i < 12; ++i) {
        rgba[4 * i] = static_cast<uint8_t>(10 * i), rgba[4 * i + 1] = 100, rgba[4 * i + 2] = static_cast<uint8_t>(200 - i);
        rgba[4 * i + 3] = i % 5 == 0 ? 0 : 255;
    }
    const PeBytes png = zorbel::testing::pngRgba(4, 3, rgba);
    PeBytes file = zorbel::testing::icoFile({png});
    // The first directory entry starts at byte 6; its width, height, planes (byte 10) and bit
    // count (byte 12) are set to describe the PNG image.
    file[6] = 4, file[7] = 3, file[10] = 1, file[12] = 32;
    auto icon = iconOf({}, &file);
    // The PNG bytes are held as stored, while IconPicture below still decodes them into an icon.
    EXPECT_EQ(icon->data().images[0], png);
    auto picture = icon->IconPicture(0, 1);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Type(), 3);
    EXPECT_EQ(picture->Width(), 4);
    auto data = makeRef<ImageData24>();
    ASSERT_TRUE(data->ReadHIcon(picture->Handle()));
    for (int32_t i = 0; i < 12; ++i) {
        const bool transparent = i % 5 == 0;
        EXPECT_EQ(data->mask(i + 1), transparent ? 1 : 0) << i;
        // Pixels with alpha 0 read as 1 in the mask and 0 in colour.
        EXPECT_EQ(static_cast<uint32_t>(data->color(i + 1)), transparent ? 0u : gdi::rgb(uint8_t(10 * i), 100, uint8_t(200 - i)))
            << i;
    }
}

TEST(FileIconDrawing, SetIconFromBitmapCapturesColoursAndMask) {
    auto icon = makeRef<FileIcon>();
    // A 16 x 16 image of 2 colours, one bit per pixel.
    icon->AddImage(16, 16, 2);
    const gdi::ColorRef red = gdi::rgb(255, 0, 0), white = gdi::rgb(255, 255, 255);
    Canvas source(20, 20, white);
    // Column 2 black, the top row red (transparent: pixel (0, 0) is red).
    for (int32_t y = 0; y < 16; ++y) gdi::setPixel(static_cast<gdi::HDC>(source.dc()), 2, y, 0);
    for (int32_t x = 0; x < 16; ++x) gdi::setPixel(static_cast<gdi::HDC>(source.dc()), x, 0, red);
    // Captures the source from (0, 0) into image 1; with no mask context, the colour of pixel (0,
    // 0), red, is taken as transparent.
    icon->SetIconFromBitmap(source.dc(), 1, 0, 0, Variant::missing(), -1, 0);
    const IconImage& image = icon->data().images[0];
    // 176 bytes = 40 header + 8 for two palette entries + 16 colour rows of 4 bytes + 16 mask rows
    // of 4 bytes.
    ASSERT_EQ(image.size(), 176u);
    // Byte 8 is the header's height, twice the 16 pixel rows to cover colour and mask.
    EXPECT_EQ(image[8], 32);  // the stored height is restored
    // Colour bits start at byte 48, after header and palette, with rows bottom-up and the most
    // significant bit first; mask bits follow 64 bytes later.
    auto colorBit = [&](int col, int row) { return (image[48 + (15 - row) * 4 + col / 8] >> (7 - col % 8)) & 1; };
    auto maskBit = [&](int col, int row) { return (image[48 + 64 + (15 - row) * 4 + col / 8] >> (7 - col % 8)) & 1; };
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
            const bool transparent = row == 0;
            EXPECT_EQ(maskBit(col, row), transparent ? 1 : 0) << col << "," << row;
            // Transparent pixels store colour bit 0, as does the black column 2; the white rest
            // stores 1.
            EXPECT_EQ(colorBit(col, row), transparent || col == 2 ? 0 : 1) << col << "," << row;
        }
    EXPECT_EQ(gdi::getBkColor(static_cast<gdi::HDC>(source.dc())), white);

    // With a mask context: its background-coloured (white) pixels show, the others are transparent.
    Canvas mask(20, 20, white);
    gdi::setPixel(static_cast<gdi::HDC>(mask.dc()), 5, 5, 0);
    // With a mask context the mask comes from it: its black pixel (5, 5) turns transparent, and
    // (5, 0) turns opaque though it is red in the source.
    icon->SetIconFromBitmap(source.dc(), 1, 0, 0, Variant::missing(), -1, mask.dc());
    EXPECT_EQ(maskBit(5, 5), 1);
    EXPECT_EQ(maskBit(5, 0), 0);
}

}  // namespace
}  // namespace zorbel::imaging
