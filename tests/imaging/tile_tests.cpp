// ImageTile: where tiles land (offsets, edges, far positions), the pixels they copy, loading
// with system colours or a transparent corner, and the warnings for bad files; FormBackground
// painting a window with a colour or a tile.

#include <gtest/gtest.h>

#include <optional>

#include "frame/class_builder.hpp"
#include "imaging/form_background.hpp"
#include "imaging/image_tile.hpp"
#include "imaging/tile_layout.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/blit.hpp"
#include "platform/gdi/brushes_palettes.hpp"
#include "platform/gdi/clipboard.hpp"
#include "platform/gdi/contexts.hpp"
#include "platform/gdi/sys_colors.hpp"
#include "platform/window/message_box.hpp"
#include "platform/window/owned_window.hpp"
#include "platform/window/pump.hpp"
#include "platform/window/window_state.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/picture_fixtures.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::imaging {
namespace {

using zorbel::testing::Bytes;
using zorbel::testing::TempFolder;

// A picture whose every pixel tells where it came from: red = 4x, green = 4y, blue 99.
gdi::ColorRef patternAt(int32_t x, int32_t y) {
    // Channels wrap at 256, so this only stays unique for coordinates below 64; every picture here
    // is at most 32 wide. Example: (1,3) gives red 4, green 12, blue 99.
    return gdi::rgb(static_cast<uint8_t>(4 * x), static_cast<uint8_t>(4 * y), 99);
}

// Builds a 24-bit file of the pattern above, so a pixel read back on a canvas tells which source
// pixel was copied.
Bytes patternBmp(int32_t width, int32_t height) {
    zorbel::testing::BmpSpec spec;
    spec.width = width, spec.height = height, spec.bitCount = 24;
    // Each 24-bit row is padded to a multiple of 4 bytes: width 32 gives 96 bytes, width 1 gives
    // (3 + 3) & ~3 = 4.
    const int32_t stride = (width * 3 + 3) & ~3;
    spec.pixels.assign(static_cast<size_t>(stride) * height, 0);
    for (int32_t y = 0; y < height; ++y) {
        // Picture row y is stored at file row height - 1 - y because the file keeps rows
        // bottom-up.
        uint8_t* row = spec.pixels.data() + static_cast<size_t>(height - 1 - y) * stride;  // bottom-up
        for (int32_t x = 0; x < width; ++x) {
            const gdi::ColorRef c = patternAt(x, y);
            // Bytes within a pixel are written blue, green, red, the order the file format uses.
            row[3 * x] = gdi::blueOf(c), row[3 * x + 1] = gdi::greenOf(c), row[3 * x + 2] = gdi::redOf(c);
        }
    }
    return zorbel::testing::bmpFile(spec);
}

// An 8-bit picture of 2 x 2 pixels with the given table; pixel i uses entry i.
Bytes indexedBmp(const std::vector<uint32_t>& table) {
    zorbel::testing::BmpSpec spec;
    spec.width = 2, spec.height = 2, spec.bitCount = 8;
    spec.colorTable = table;
    // Rows of 2 one-byte pixels are padded to 4 bytes, hence the two zeros after each pair.
    spec.pixels = {2, 3, 0, 0, 0, 1, 0, 0};  // bottom row first: (0,1)=2 (1,1)=3; top row (0,0)=0 (1,0)=1
    return zorbel::testing::bmpFile(spec);
}

// Returns the full path as a string, the form setFilename takes.
std::string writePicture(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    const auto file = folder / name;
    zorbel::testing::writeFile(file, std::string(bytes.begin(), bytes.end()));
    return file.string();
}

// A 32-bit memory context of the given size, filled with one colour.
class Canvas {
public:
    // The memory context is compatible with the screen (context 0); the default fill 0x123456 is
    // what the tests treat as an untouched pixel.
    Canvas(int32_t width, int32_t height, gdi::ColorRef fill = 0x123456) : dc_(gdi::createCompatibleDC(0)) {
        bitmap_ = gdi::createBitmap(width, height, 32);
        previous_ = gdi::selectObject(dc_, bitmap_);
        const gdi::HBRUSH brush = gdi::createSolidBrush(fill);
        gdi::fillRect(dc_, {0, 0, width, height}, brush);
        gdi::deleteObject(brush);
    }
    // The bitmap is selected out before the context and bitmap are deleted, since a bitmap still
    // selected into a context cannot be deleted.
    ~Canvas() {
        gdi::selectObject(dc_, previous_);
        gdi::deleteDC(dc_);
        gdi::deleteObject(bitmap_);
    }
    // Handed out narrowed to int32_t because TileArea takes the context as an int32_t variable.
    int32_t dc() const { return static_cast<int32_t>(dc_); }
    gdi::ColorRef at(int32_t x, int32_t y) const { return gdi::getPixel(dc_, x, y); }

private:
    gdi::HDC dc_;
    gdi::HBITMAP bitmap_ = 0;
    gdi::HGDIOBJ previous_ = 0;
};

// Collects the warning boxes instead of showing them.
class WarningLog {
public:
    WarningLog() {
        // The hook records text and style, ignores the title and answers OK so no box is shown and
        // loading carries on.
        window::setMessageBoxHook([this](const std::string& text, const std::string&, uint32_t style) {
            texts.push_back(text);
            styles.push_back(style);
            return std::optional<int>(window::IDOK);
        });
    }
    // Removing the hook on destruction keeps one case's log from catching the next case's
    // warnings.
    ~WarningLog() { window::setMessageBoxHook(nullptr); }
    std::vector<std::string> texts;
    std::vector<uint32_t> styles;
};

// In the cases the five axis values act as target start, length to cover, first source position,
// picture size and target extent. A first block runs from that source position to the picture's
// edge, so source 10 gives 22 pixels and source -10 gives 42. Blocks are kept while they start
// before the extent, even if they run past it, and the "far before" case expects only the blocks
// reaching past zero: -1000016 plus 31250 steps of 32 is -16. Zero or negative lengths and starts
// past the extent lay nothing.
TEST(TileLayout, BlocksStartAtTheOffsetThenAtThePicturesEdge) {
    struct Case {
        const char* name;
        TileAxis axis;
        std::vector<std::array<int32_t, 3>> blocks;  // target, source, length
    };
    const Case cases[] = {
        {"4 copies of 32 over 100", {0, 100, 0, 32, 1000}, {{0, 0, 32}, {32, 0, 32}, {64, 0, 32}, {96, 0, 4}}},
        {"offset 10", {0, 70, 10, 32, 1000}, {{0, 10, 22}, {22, 0, 32}, {54, 0, 16}}},
        {"starting at 50", {50, 20, 18, 32, 1000}, {{50, 18, 14}, {64, 0, 6}}},
        {"cut by the target", {0, 100, 0, 32, 40}, {{0, 0, 32}, {32, 0, 32}}},
        {"negative offset reaches before the picture", {0, 50, -10, 32, 1000}, {{0, -10, 42}, {42, 0, 8}}},
        {"far before the target", {-1000016, 1000056, 0, 32, 100}, {{-16, 0, 32}, {16, 0, 24}}},
        {"nothing to lay", {0, 0, 0, 32, 100}, {}},
        {"negative length", {0, -5, 0, 32, 100}, {}},
        {"beyond the target", {500, 10, 0, 32, 100}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::array<int32_t, 3>> laid;
        // Blocks are flattened into triples so one EXPECT_EQ compares the whole layout.
        for (const TileBlock& b : layTiles(c.axis)) laid.push_back({b.target, b.source, b.length});
        EXPECT_EQ(laid, c.blocks) << c.name;
    }
}

TEST(TileLayout, SourceStartKeepsTheSignAndRefusesWhatDoesNotFit) {
    // The source start is (position + offset) % size with C++ truncating division: 50 % 32 = 18,
    // -5 stays -5, and -40 % 32 = -8 keeps the sign.
    EXPECT_EQ(tileSourceStart(50, 0, 32), 18);
    EXPECT_EQ(tileSourceStart(-5, 0, 32), -5);
    EXPECT_EQ(tileSourceStart(0, -40, 32), -8);
    // A zero picture size and a sum past INT32_MAX are expected to be reported as errors rather
    // than crash; errorOf returns the code raised inside the lambda.
    EXPECT_EQ(zorbel::testing::errorOf([] { tileSourceStart(0, 0, 0); }), err::kDivisionByZero);
    EXPECT_EQ(zorbel::testing::errorOf([] { tileSourceStart(INT32_MAX, 1, 32); }), err::kOverflow);
}

// Every canvas pixel is checked: outside the area it must keep the fill, inside it must be the
// pattern pixel predicted from the offsets.
TEST(ImageTile, TilesExactlyThePicturesPixelsFromTheOffset) {
    TempFolder folder;
    const std::string file = writePicture(folder, "pattern.bmp", patternBmp(32, 32));
    struct Case {
        int32_t xOffset, yOffset, x, y, width, height;
    };
    const Case cases[] = {{0, 0, 0, 0, 100, 70}, {10, 5, 0, 0, 100, 70}, {0, 0, 3, 4, 90, 60}, {40, 33, 7, 2, 61, 45}};
    for (const Case& c : cases) {
        auto tile = makeRef<ImageTile>();
        tile->setFilename(file);
        ASSERT_EQ(tile->Filename(), file);
        ASSERT_EQ(tile->BitmapWidth(), 32);
        tile->setXOriginOffset(c.xOffset);
        tile->setYOriginOffset(c.yOffset);
        Canvas canvas(110, 80);
        int32_t dc = canvas.dc();
        tile->TileArea(dc, c.x, c.y, c.width, c.height);
        // Width and height of the first, partial block. Example case (40,33,7,2): (7 + 40) % 32 =
        // 15 so firstWidth is 17; (2 + 33) % 32 = 3 so firstHeight is 29.
        const int32_t firstWidth = 32 - (c.x + c.xOffset) % 32, firstHeight = 32 - (c.y + c.yOffset) % 32;
        for (int32_t ty = 0; ty < 80; ++ty) {
            for (int32_t tx = 0; tx < 110; ++tx) {
                const bool inside = tx >= c.x && ty >= c.y && tx < c.x + c.width && ty < c.y + c.height;
                gdi::ColorRef expected = 0x123456;
                if (inside) {
                    const int32_t dx = tx - c.x, dy = ty - c.y;
                    // Within the first block the source column starts at (x + xOffset) % 32; after
                    // it, columns restart at 0 every 32 pixels. Offsets here are non-negative, so
                    // the remainders are too.
                    const int32_t sx = dx < firstWidth ? (c.x + c.xOffset) % 32 + dx : (dx - firstWidth) % 32;
                    const int32_t sy = dy < firstHeight ? (c.y + c.yOffset) % 32 + dy : (dy - firstHeight) % 32;
                    expected = patternAt(sx, sy);
                }
                // ASSERT stops the case at the first wrong pixel instead of reporting thousands.
                ASSERT_EQ(canvas.at(tx, ty), expected) << "at " << tx << "," << ty << " offsets " << c.xOffset;
            }
        }
    }
}

TEST(ImageTile, OnePixelTilesAndHugeAreasFinish) {
    TempFolder folder;
    auto tile = makeRef<ImageTile>();
    tile->setFilename(writePicture(folder, "dot.bmp", patternBmp(1, 1)));
    Canvas canvas(50, 40);
    int32_t dc = canvas.dc();
    // A 1x1 picture over an area starting at -2000000000 and ending at 147483647; the test expects
    // this to finish and to reach the canvas's far corner.
    tile->TileArea(dc, -2000000000, -2000000000, 2147483647, 2147483647);
    EXPECT_EQ(canvas.at(49, 39), patternAt(0, 0));
    tile->setXOriginOffset(2147483647);
    // Offset INT32_MAX plus x = 1 overflows the source start, which must surface as kOverflow.
    EXPECT_EQ(zorbel::testing::errorOf([&] { tile->TileArea(dc, 1, 0, 10, 10); }), err::kOverflow);
    int32_t noContext = 0;
    tile->setXOriginOffset(0);
    // Context 0 is passed with no error expected.
    tile->TileArea(noContext, 0, 0, 10, 10);  // nothing to draw into, nothing drawn
}

TEST(ImageTile, WithoutAPictureTilingIsADivisionByZero) {
    auto tile = makeRef<ImageTile>();
    Canvas canvas(4, 4);
    int32_t dc = canvas.dc();
    // With no picture loaded the picture size is zero, which gives the same division by zero as
    // tileSourceStart with size 0.
    EXPECT_EQ(zorbel::testing::errorOf([&] { tile->TileArea(dc, 0, 0, 4, 4); }), err::kDivisionByZero);
}

// Each bad load must show exactly one OK-with-exclamation warning ending ", 0" and leave Filename
// empty.
TEST(ImageTile, BadFilesWarnAndLeaveNoFile) {
    TempFolder folder;
    const std::string png = writePicture(folder, "a.png", zorbel::testing::pngRgba(1, 1, {1, 2, 3, 255}));
    const std::string damaged = writePicture(folder, "bad.bmp", Bytes{'B', 'M', 0, 0, 1});
    struct Case {
        const char* name;
        std::string file;
        bool mapColors;
        std::string warningStart;
    };
    const Case cases[] = {
        {"missing", (folder / "none.bmp").string(), false, "Error: Load Picture Failed: "},
        {"damaged", damaged, false, "Error: Load Picture Failed: "},
        {"no bitmap, mapped", png, true, "Error: Load Picture with MapSystemColors Failed: Could not read the bitmap "
                                         "file., 0"},
        {"damaged, mapped", damaged, true, "Error: Load Picture with MapSystemColors Failed: Could not read the "
                                           "bitmap file., 0"},
    };
    for (const Case& c : cases) {
        WarningLog warnings;
        auto tile = makeRef<ImageTile>();
        tile->setMapSystemColors(c.mapColors);
        tile->setFilename(c.file);
        EXPECT_EQ(tile->Filename(), "") << c.name;
        ASSERT_EQ(warnings.texts.size(), 1u) << c.name;
        EXPECT_EQ(warnings.texts[0].rfind(c.warningStart, 0), 0u) << warnings.texts[0];
        EXPECT_EQ(warnings.texts[0].substr(warnings.texts[0].size() - 3), ", 0") << warnings.texts[0];
        EXPECT_EQ(warnings.styles[0], window::MB_OK | window::MB_ICONEXCLAMATION);
        // The clipboard must be openable after a failed load, so a mapped load that fails must not
        // leave it open.
        EXPECT_TRUE(gdi::openClipboard(0)) << c.name << ": the clipboard was closed again";
        gdi::closeClipboard();
    }
}

// Loading the same name twice must keep the same picture context, so the file is not read again.
TEST(ImageTile, SameNameLoadsNothingAgain) {
    TempFolder folder;
    const std::string file = writePicture(folder, "p.bmp", patternBmp(8, 8));
    auto tile = makeRef<ImageTile>();
    tile->setFilename(file);
    const int32_t context = tile->PicturehDC();
    tile->setFilename(file);
    EXPECT_EQ(tile->PicturehDC(), context);
    // Palette and Picture are expected to be the same object.
    EXPECT_EQ(tile->Palette().get(), tile->Picture().get());
}

TEST(ImageTile, LightGreysBecomeTheSystemColoursOrTheCornerTransparent) {
    // Indices 21, 15, 22 and 5 get distinct near-black greys so each replaced pixel shows which
    // system colour it came from.
    gdi::setSysColor(21, gdi::rgb(1, 1, 1));
    gdi::setSysColor(15, gdi::rgb(2, 2, 2));
    gdi::setSysColor(22, gdi::rgb(3, 3, 3));
    gdi::setSysColor(5, gdi::rgb(4, 4, 4));
    TempFolder folder;
    // Table entries as 0x00RRGGBB: pixel (0,0) 128 grey, (1,0) 192, (0,1) 223, (1,1) a plain colour.
    const std::string indexed = writePicture(folder, "i.bmp", indexedBmp({0x808080, 0xC0C0C0, 0xDFDFDF, 0x102030}));
    struct Case {
        const char* name;
        bool map, transparent;
        std::array<gdi::ColorRef, 4> expected;
    };
    const Case cases[] = {
        {"plain", false, false,
         {gdi::rgb(128, 128, 128), gdi::rgb(192, 192, 192), gdi::rgb(223, 223, 223), gdi::rgb(0x10, 0x20, 0x30)}},
        {"mapped", true, false,
         {gdi::rgb(1, 1, 1), gdi::rgb(2, 2, 2), gdi::rgb(3, 3, 3), gdi::rgb(0x10, 0x20, 0x30)}},
        {"transparent", false, true,
         {gdi::rgb(4, 4, 4), gdi::rgb(192, 192, 192), gdi::rgb(223, 223, 223), gdi::rgb(0x10, 0x20, 0x30)}},
        {"both: only transparent", true, true,
         {gdi::rgb(4, 4, 4), gdi::rgb(192, 192, 192), gdi::rgb(223, 223, 223), gdi::rgb(0x10, 0x20, 0x30)}},
    };
    for (const Case& c : cases) {
        // Text is put on the clipboard before each load because loads that map or make transparent
        // are expected to leave clipboard text empty, checked below.
        gdi::openClipboard(0);
        gdi::emptyClipboard();
        gdi::setClipboardText("user's text");
        gdi::closeClipboard();
        auto tile = makeRef<ImageTile>();
        tile->setMapSystemColors(c.map);
        tile->setLoadTransparent(c.transparent);
        tile->setFilename(indexed);
        ASSERT_EQ(tile->Filename(), indexed) << c.name;
        Canvas canvas(2, 2);
        int32_t dc = canvas.dc();
        tile->TileArea(dc, 0, 0, 2, 2);
        EXPECT_EQ((std::array{canvas.at(0, 0), canvas.at(1, 0), canvas.at(0, 1), canvas.at(1, 1)}), c.expected)
            << c.name;
        if (c.map || c.transparent) {
            EXPECT_EQ(gdi::getClipboardText(), std::optional<std::string>("")) << c.name;
        }
    }
    // System colours are restored so later tests see the defaults.
    gdi::resetSysColors();
}

// A 24-bit picture has no colour table, so the corner colour rgb(0,0,99) is replaced in the
// pixels: (0,0) becomes colour 5 while (1,0), rgb(4,0,99), stays.
TEST(ImageTile, TrueColourPicturesAreMappedPixelByPixel) {
    gdi::setSysColor(5, gdi::rgb(4, 4, 4));
    TempFolder folder;
    auto tile = makeRef<ImageTile>();
    tile->setLoadTransparent(true);
    tile->setFilename(writePicture(folder, "p.bmp", patternBmp(4, 4)));
    Canvas canvas(4, 4);
    int32_t dc = canvas.dc();
    tile->TileArea(dc, 0, 0, 4, 4);
    EXPECT_EQ(canvas.at(0, 0), gdi::rgb(4, 4, 4));
    EXPECT_EQ(canvas.at(1, 0), patternAt(1, 0));
    gdi::resetSysColors();
}

// The host form the tests hand to FormBackground: a window and its back colour, late-bound.
class TestForm final : public Dispatchable<TestForm> {
public:
    // FormBackground reads the host only through these registered names, hwnd and BackColor, so
    // the names must match what it asks for.
    static const ClassInfo& typeInfo() {
        static const ClassInfo info = ClassBuilder<TestForm>("TestForm", nullptr)
                                          .property("hwnd", &TestForm::hwnd)
                                          .property("BackColor", &TestForm::BackColor)
                                          .build();
        return info;
    }
    int32_t hwnd() const { return static_cast<int32_t>(window.get()); }
    int32_t BackColor() const { return backColor; }

    // A 40 x 30 top-level window with no parent, matching the corner pixel (39,29) read below.
    window::OwnedWindow window{window::WindowOptions{"TestForm", "", {0, 0, 40, 30}, window::kNoWindow, {}}};
    // 0x00BBGGRR, so red 0x99, green 0x66, blue 0x33.
    int32_t backColor = 0x00336699;
};

// A colour 0x00BBGGRR as an opaque window pixel 0xAARRGGBB.
uint32_t opaquePixel(gdi::ColorRef c) {
    // Example: 0x00336699 becomes 0xFF996633.
    return 0xFF000000u | static_cast<uint32_t>(gdi::redOf(c)) << 16 | static_cast<uint32_t>(gdi::greenOf(c)) << 8 |
           gdi::blueOf(c);
}

uint32_t surfacePixel(window::WindowHandle handle, int32_t x, int32_t y) {
    return window::windowSurface(handle)->pixel(x, y);
}

TEST(FormBackground, PaintsTheBackColourThenTheTile) {
    auto form = makeRef<TestForm>();
    auto background = makeRef<FormBackground>();
    ObjectRef host(form->asDispatch());
    background->Init(host);
    // Init copies the host's BackColor.
    EXPECT_EQ(background->BackColor(), 0x00336699);
    window::showWindow(form->window.get(), true);
    window::pumpOnce();
    EXPECT_EQ(surfacePixel(form->window.get(), 39, 29), opaquePixel(0x00336699));
    EXPECT_EQ(background->MsgResponse(), 1);

    // A value with the high bit set names system colour 5. The colour is changed after
    // setBackColor and before Refresh, and the window still shows the new colour, so the lookup
    // happens at paint time.
    background->setBackColor(static_cast<int32_t>(0x80000005u));
    gdi::setSysColor(5, gdi::rgb(10, 20, 30));
    background->Refresh();
    window::pumpOnce();
    EXPECT_EQ(surfacePixel(form->window.get(), 0, 0), opaquePixel(gdi::rgb(10, 20, 30))) << "through the scheme";
    gdi::resetSysColors();

    TempFolder folder;
    background->Tile()->setFilename(writePicture(folder, "p.bmp", patternBmp(16, 16)));
    background->Refresh();
    window::pumpOnce();
    // With a 16-pixel tile and no offsets, x 17 maps to 17 % 16 = 1, so (17,3) shows pattern
    // (1,3).
    EXPECT_EQ(surfacePixel(form->window.get(), 17, 3), opaquePixel(patternAt(1, 3)));

    // After Destroy a black back colour must not reach the window, showing the hook is gone.
    background->Destroy();
    background->setBackColor(0);
    window::invalidateWindow(form->window.get());
    window::pumpOnce();
    EXPECT_NE(surfacePixel(form->window.get(), 0, 0), 0xFF000000u) << "detached: the window paints alone";
}

TEST(FormBackground, WindowDestroyedWhileHookedOrFormWithoutWindow) {
    auto background = makeRef<FormBackground>();
    {
        auto form = makeRef<TestForm>();
        ObjectRef host(form->asDispatch());
        background->Init(host);
    }  // the window goes while hooked
    // Refresh and Destroy after the window is gone are expected to raise nothing.
    background->Refresh();
    background->Destroy();
    ObjectRef nothing;
    EXPECT_EQ(zorbel::testing::errorOf([&] { background->Init(nothing); }), err::kObjectNotSet);
    auto tile = makeRef<ImageTile>();
    ObjectRef notAForm(tile->asDispatch());
    // An ImageTile has no hwnd or BackColor, so Init must fail with some non-zero error.
    EXPECT_NE(zorbel::testing::errorOf([&] { background->Init(notAForm); }), 0);
}

}  // namespace
}  // namespace zorbel::imaging
