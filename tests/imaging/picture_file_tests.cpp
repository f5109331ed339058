/*
 * Tests the PCX decoder, the PCX picture loader, the BMP helpers and the true-colour icon writer.
 * PCX files are built from fixture headers and byte streams, some coded by hand with random
 * literals and runs. Each decoded picture is compared pixel by pixel with the plain bytes the
 * stream stands for. Failures are checked in three ways: through the decoder's status values,
 * through the message box texts that BoxCatcher records, and through the error numbers that
 * errorOf returns.
 */
#include <gtest/gtest.h>

#include <random>

#include "imaging/image_data24.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/contexts.hpp"
#include "platform/gdi/picture.hpp"
#include "platform/window/message_box.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/pcx_fixture.hpp"
#include "tests/support/picture_fixtures.hpp"
#include "tests/support/temp_root.hpp"
#include "tools/pcx_decoder.hpp"
#include "tools/tools_c.hpp"

namespace zorbel::tools {
namespace {

using zorbel::testing::errorOf;
using zorbel::testing::PcxBytes;

// Copies the bytes one for one into a string, zero bytes included, so writeFile can store a built
// file unchanged.
std::string asText(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Entry i is (i, 255 - i, i / 2) as red, green, blue, so entry 200 is (200, 55, 100). The check on
// colour 200 below reads it back blue first as {100, 55, 200, 0}.
std::array<uint8_t, 768> rampPalette() {
    std::array<uint8_t, 768> palette{};
    for (size_t i = 0; i < 256; ++i)
        palette[3 * i] = static_cast<uint8_t>(i), palette[3 * i + 1] = static_cast<uint8_t>(255 - i),
                    palette[3 * i + 2] = static_cast<uint8_t>(i / 2);
    return palette;
}

// Gives fixed, repeatable filler bytes. Positions with i % 7 below 3 hold the seed, and the others
// hold (i * 31 + seed) >> 1, cut to a byte. With seed 40, bytes 0 to 2 are 40 and byte 3 is (93 +
// 40) >> 1 = 66.
std::vector<uint8_t> patternBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(i % 7 < 3 ? seed : (i * 31 + seed) >> 1);
    return out;
}

// Collects the message boxes shown while it lives, answering them with OK.
struct BoxCatcher {
    BoxCatcher() {
        // The hook holds this, so the catcher has to stay where it was built for as long as the
        // hook is installed. Each text is recorded, and 1 is returned as the box's answer.
        window::setMessageBoxHook([this](const std::string& text, const std::string&, uint32_t) {
            texts.push_back(text);
            return std::optional<int>(1);
        });
    }
    // Removes the hook so that boxes shown after this object is gone are not recorded into it.
    ~BoxCatcher() { window::setMessageBoxHook(nullptr); }
    std::vector<std::string> texts;
};

TEST(PcxPictures, TwoHundredFiftySixColoursDecodeWithTheScanLinePadding) {
    // The width is odd and each scan line has one padding byte, 102 against 101.
    const int width = 101, height = 50, bytesPerLine = 102;
    const auto indices = patternBytes(static_cast<size_t>(bytesPerLine) * height, 40);
    PcxResult result = decodePcx(zorbel::testing::pcx256(width, height, bytesPerLine, indices, rampPalette()));
    ASSERT_EQ(result.status, PcxStatus::Decoded);
    // The decoded bitmap keeps the padding byte as a column: it is 102 wide, not 101.
    ASSERT_EQ(result.bitmap->width(), 102);
    ASSERT_EQ(result.bitmap->height(), 50);
    // Every index, padding column included, has to come back unchanged from its place in the coded
    // lines.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < bytesPerLine; ++x)
            ASSERT_EQ(result.bitmap->rawAt(x, y), indices[static_cast<size_t>(y) * bytesPerLine + x]) << x << "," << y;
    EXPECT_EQ(result.bitmap->colorTable()[200], (gdi::RgbQuad{100, 55, 200, 0}));
}

TEST(PcxPictures, TrueColourOfOddWidthsDecodesExactly) {
    for (int width : {1, 3, 7, 64, 101}) {
        const int height = 5;
        // Each width gets its own seed, so the pictures differ. Width 1 needs 1 × 5 × 3 = 15 bytes
        // of red, green, blue triples.
        const auto rgb = patternBytes(static_cast<size_t>(width) * height * 3, static_cast<uint32_t>(width));
        PcxResult result = decodePcx(zorbel::testing::pcx24(width, height, rgb));
        ASSERT_EQ(result.status, PcxStatus::Decoded) << width;
        ASSERT_EQ(result.bitmap->width(), width);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                // Only the low 24 bits of the colour are compared, which leaves out whatever the
                // top byte holds.
                ASSERT_EQ(result.bitmap->colorOfRaw(result.bitmap->rawAt(x, y)) & 0xFFFFFF, gdi::rgb(p[0], p[1], p[2]))
                    << width << ": " << x << "," << y;
            }
    }
}

// A coded stream of random literals and runs (of 0 to 63 bytes, values of any kind) that
// decodes to exactly `bytes` bytes, runs crossing the scan lines; `plain` receives them.
PcxBytes randomCodedStream(size_t bytes, uint32_t seed, std::vector<uint8_t>& plain) {
    std::mt19937 random(seed);
    PcxBytes coded;
    plain.clear();
    while (plain.size() < bytes) {
        // Kinds 0 to 3 give a literal, but only for values below 0xC0. Higher values would read as
        // run markers, so they fall through to a run.
        const uint32_t kind = random() % 8;
        const auto value = static_cast<uint8_t>(random());
        if (kind < 4 && value < 0xC0) {
            coded.push_back(value), plain.push_back(value);
            continue;
        }
        // Kind 7 gives runs of 0 to 63 bytes, and every other kind gives runs of 0 or 1 (kind %
        // 2). Capping the count at the bytes still missing makes the stream decode to exactly the
        // size asked for. A count of 0 writes a marker and a value but no plain bytes.
        const size_t count = std::min<size_t>(kind == 7 ? random() % 64 : kind % 2, bytes - plain.size());
        // The count is at most 63, so it fits the marker's low 6 bits. A run of 5 is written as
        // 0xC5 followed by the value.
        coded.push_back(static_cast<uint8_t>(0xC0 | count)), coded.push_back(value);
        plain.insert(plain.end(), count, value);
    }
    return coded;
}

// The plain bytes of a coded stream, decoded the simple way.
std::vector<uint8_t> plainOf(const PcxBytes& coded) {
    std::vector<uint8_t> plain;
    for (size_t i = 0; i < coded.size(); ++i) {
        // A marker is any byte of 0xC0 or more; its low 6 bits are the run length.
        if (coded[i] < 0xC0) plain.push_back(coded[i]);
        else if (i + 1 < coded.size()) plain.insert(plain.end(), coded[i] & 0x3F, coded[i + 1]), ++i;
    }
    return plain;
}

// Checks every pixel of a decoded 24-bit picture against its plain scan lines (missing bytes 0).
::testing::AssertionResult pixelsMatch(const gdi::Bitmap& bitmap, std::vector<uint8_t> plain, int bytesPerLine) {
    // Plain bytes beyond the end of the data are filled with 0, so pixels without data are
    // expected to be black.
    plain.resize(static_cast<size_t>(3 * bytesPerLine * bitmap.height()), 0);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            // Each row holds three planes of bytesPerLine bytes each: red, then green, then blue.
            // With bytesPerLine 6, row 1 starts at 18, and pixel 2 reads red at 20, green at 26
            // and blue at 32.
            const size_t line = static_cast<size_t>(y) * 3 * bytesPerLine;
            const gdi::ColorRef expected =
                gdi::rgb(plain[line + x], plain[line + bytesPerLine + x], plain[line + 2 * bytesPerLine + x]);
            // Only the low 24 bits are compared, as in the odd-width test above.
            const gdi::ColorRef got = bitmap.colorOfRaw(bitmap.rawAt(x, y)) & 0xFFFFFF;
            if (got != expected)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << got << " != " << expected;
        }
    return ::testing::AssertionSuccess();
}

TEST(PcxPictures, TrueColourStreamsOfEveryRunPatternDecodeExactly) {
    struct Size {
        int width, height;
    };
    for (Size size : {Size{1, 1}, Size{5, 3}, Size{33, 7}, Size{101, 40}, Size{640, 9}}) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " seed " + std::to_string(seed));
            // Lines are rounded up to an even number of bytes: width 5 gives 6 and width 33 gives
            // 34.
            const int bytesPerLine = size.width + (size.width & 1);
            std::vector<uint8_t> plain;
            const PcxBytes header = zorbel::testing::pcxHeader(8, 3, size.width, size.height, bytesPerLine);
            // Each row needs 3 planes × bytesPerLine plain bytes. For 5x3 that is 3 × 6 × 3 = 54.
            const PcxBytes coded = randomCodedStream(static_cast<size_t>(3 * bytesPerLine * size.height), seed, plain);
            PcxBytes file = header;
            file.insert(file.end(), coded.begin(), coded.end());
            PcxResult result = decodePcx(file);
            ASSERT_EQ(result.status, PcxStatus::Decoded);
            EXPECT_TRUE(pixelsMatch(*result.bitmap, plain, bytesPerLine));

            // One spare byte behind the last line is taken, two are an overrun; data cut short
            // leaves the rest black.
            PcxBytes spare = file;
            // 0xC1 is a run of one byte.
            spare.push_back(0xC1), spare.push_back(0);
            EXPECT_EQ(decodePcx(spare).status, PcxStatus::Decoded);
            PcxBytes longer = file;
            // 0xC2 is a run of two bytes.
            longer.push_back(0xC2), longer.push_back(0);
            EXPECT_EQ(decodePcx(longer).status, PcxStatus::Overrun);
            // Drops the last third of the coded bytes. The cut may split a marker from its value.
            const PcxBytes shortCoded(coded.begin(), coded.end() - static_cast<std::ptrdiff_t>(coded.size() / 3));
            PcxBytes shorter = header;
            shorter.insert(shorter.end(), shortCoded.begin(), shortCoded.end());
            PcxResult cut = decodePcx(shorter);
            // The pixels are compared only if the cut stream still decodes; plainOf gives the
            // bytes it should produce.
            if (cut.status == PcxStatus::Decoded) {
                EXPECT_TRUE(pixelsMatch(*cut.bitmap, plainOf(shortCoded), bytesPerLine));
            }
        }
    }
}

TEST(PcxPictures, FilesLargerThanOneReadBlockDecodeExactly) {
    // Runs and escapes fall across the blocks the file is read in.
    for (uint32_t seed : {7u, 8u}) {
        // 3 × 1200 × 1000 = 3,600,000 plain bytes.
        const int width = 1200, height = 1000, bytesPerLine = 1200;
        std::vector<uint8_t> plain;
        PcxBytes file = zorbel::testing::pcxHeader(8, 3, width, height, bytesPerLine);
        const PcxBytes coded = randomCodedStream(static_cast<size_t>(3 * bytesPerLine * height), seed, plain);
        file.insert(file.end(), coded.begin(), coded.end());
        // Checks that the coded data exceeds 1 MiB.
        ASSERT_GT(coded.size(), size_t{1} << 20);
        zorbel::testing::TempFolder folder;
        zorbel::testing::writeFile(folder / "big.pcx", asText(file));
        // Goes through the loader, which reads the written file from disk, unlike the in-memory
        // decodePcx calls elsewhere.
        auto picture = makeRef<ToolsC>()->LoadPicturePCX((folder / "big.pcx").string());
        ASSERT_TRUE(picture);
        // The picture's handle is cast to a bitmap handle so its pixels can be read.
        EXPECT_TRUE(pixelsMatch(*gdi::bitmapOf(static_cast<gdi::HBITMAP>(picture->Handle())), plain, bytesPerLine));
    }
}

TEST(PcxPictures, RunsAreCutAtTheLineEndAndOverrunsFail) {
    // Two rows of 4: a run of 6 in the first row fills only its 4 bytes.
    PcxBytes file = zorbel::testing::pcxHeader(8, 1, 4, 2, 4);
    for (uint8_t b : {0xC6, 9, 1, 2, 3, 4}) file.push_back(b);
    // The byte 12 and the 768 zero bytes after it form the palette block that follows the data.
    file.push_back(12);
    file.resize(file.size() + 768, 0);
    PcxResult cut = decodePcx(file);
    ASSERT_EQ(cut.status, PcxStatus::Decoded);
    EXPECT_EQ(cut.bitmap->rawAt(3, 0), 9u);
    // Row 1 starts with the literal 1, so the 2 surplus bytes of the run were dropped rather than
    // carried into row 1.
    EXPECT_EQ(cut.bitmap->rawAt(0, 1), 1u);

    // A 24-bit picture whose data goes on past its scan lines.
    PcxBytes longer = zorbel::testing::pcx24(3, 2, patternBytes(18, 1));
    longer.push_back(0xC5), longer.push_back(7);
    EXPECT_EQ(decodePcx(longer).status, PcxStatus::Overrun);

    struct Case {
        const char* what;
        PcxBytes file;
        PcxStatus expected;
    };
    PcxBytes truncated = zorbel::testing::pcx24(64, 64, patternBytes(64 * 64 * 3, 9));
    // Keeps only 200 bytes of the file, well short of the 64 × 64 × 3 bytes of data.
    truncated.resize(200);
    PcxBytes narrowLines = zorbel::testing::pcxHeader(8, 3, 10, 2, 4);
    // A width of 10 with only 4 bytes per line is refused as Unsupported.
    narrowLines.resize(400, 1);
    PcxBytes hugeSize = zorbel::testing::pcxHeader(8, 3, 30000, 30000, 30000);
    // The header claims 30000 × 30000 pixels, but the file is 300 bytes long; the expected status
    // is Truncated.
    hugeSize.resize(300, 1);
    const Case cases[] = {
        {"1 bit per pixel", zorbel::testing::pcxHeader(1, 1, 8, 8, 2), PcxStatus::Unsupported},
        {"4 planes", zorbel::testing::pcxHeader(8, 4, 8, 8, 8), PcxStatus::Unsupported},
        {"short header", PcxBytes(100, 0), PcxStatus::Unsupported},
        {"no palette marker", zorbel::testing::pcxHeader(8, 1, 8, 8, 8), PcxStatus::NoPalette},
        {"bytes per line below the width", narrowLines, PcxStatus::Unsupported},
        {"truncated 24-bit data", truncated, PcxStatus::Truncated},
        {"huge size from a small file", hugeSize, PcxStatus::Truncated},
        {"negative width", zorbel::testing::pcxHeader(8, 3, -5, 8, 8), PcxStatus::Unsupported},
    };
    // Each case names itself in the failure message.
    for (const Case& c : cases) EXPECT_EQ(decodePcx(c.file).status, c.expected) << c.what;
}

TEST(PcxPictures, LoadPicturePcxGivesPicturesOrTheDescribedFailures) {
    zorbel::testing::TempFolder folder;
    auto tools = makeRef<ToolsC>();
    const auto indices = patternBytes(8 * 4, 3);
    zorbel::testing::writeFile(folder / "a.pcx", asText(zorbel::testing::pcx256(8, 4, 8, indices, rampPalette())));
    auto picture = tools->LoadPicturePCX((folder / "a.pcx").string());
    ASSERT_TRUE(picture);
    // A 256-colour PCX loads as a picture of type 1 with a palette handle.
    EXPECT_EQ(picture->Type(), 1);
    EXPECT_EQ(picture->Width(), 8);
    EXPECT_NE(picture->hPal(), 0);
    // A missing file makes the loader return an empty reference. This is checked before any box
    // catcher is installed.
    EXPECT_FALSE(tools->LoadPicturePCX((folder / "missing.pcx").string()));

    // Message boxes are recorded from here to the end of the test.
    BoxCatcher boxes;
    zorbel::testing::writeFile(folder / "b.pcx", asText(zorbel::testing::pcxHeader(8, 1, 8, 8, 8)));
    // A 256-colour header without a palette block gives the box below and no picture.
    EXPECT_FALSE(tools->LoadPicturePCX((folder / "b.pcx").string()));
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{
                               "The PCX that was passed didn't have a 256 colour palette! Can't read it!"}));
    zorbel::testing::writeFile(folder / "c.pcx", asText(zorbel::testing::pcxHeader(1, 1, 8, 8, 2)));
    // A 1-bit file also fails, but without a second box: the count stays at 1.
    EXPECT_FALSE(tools->LoadPicturePCX((folder / "c.pcx").string()));
    EXPECT_EQ(boxes.texts.size(), 1u);
    PcxBytes overrun = zorbel::testing::pcx24(3, 2, patternBytes(18, 1));
    overrun.push_back(5), overrun.push_back(5);  // two bytes past the scan lines: one more than the spare
    zorbel::testing::writeFile(folder / "d.pcx", asText(overrun));
    // An overrun does not return empty here: it raises subscript-out-of-range instead.
    EXPECT_EQ(errorOf([&] { tools->LoadPicturePCX((folder / "d.pcx").string()); }), err::kSubscriptOutOfRange);
}

TEST(BmpHelpers, GetBitmapInfoMainReadsTheHeaderNumbers) {
    zorbel::testing::TempFolder folder;
    auto tools = makeRef<ToolsC>();
    struct Case {
        int32_t width, height;
        uint16_t bits;
    };
    // The cases cover a wide 24-bit picture, a negative height and a 32-bit picture.
    for (Case c : {Case{640, 480, 24}, Case{3, -7, 8}, Case{1, 1, 32}}) {
        zorbel::testing::BmpSpec bmp;
        bmp.width = c.width, bmp.height = c.height, bmp.bitCount = c.bits;
        if (c.bits == 8) bmp.colorTable.assign(256, 0);
        // Rows are padded to 4 bytes. Width 3 at 8 bits gives (24 + 31) / 32 × 4 = 4 bytes; 640 at
        // 24 bits gives 1920. The negative height is made positive for the pixel count.
        bmp.pixels.assign(static_cast<size_t>((c.width * c.bits + 31) / 32 * 4) * std::abs(c.height), 0);
        zorbel::testing::writeFile(folder / "x.bmp", asText(zorbel::testing::bmpFile(bmp)));
        int32_t w = 0, h = 0, d = 0;
        // The width, height and bit count are returned through the three references, each exactly
        // as the header holds it, negative height included.
        tools->GetBitmapInfoMain((folder / "x.bmp").string(), w, h, d);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        EXPECT_EQ(d, c.bits);
    }
    zorbel::testing::writeFile(folder / "x.png", asText(zorbel::testing::pngRgba(2, 2, zorbel::testing::Bytes(16, 1))));
    int32_t w = -1, h = -2, d = -3;
    tools->GetBitmapInfoMain((folder / "x.png").string(), w, h, d);
    // A PNG file leaves all three outputs as they were.
    EXPECT_EQ(std::tie(w, h, d), std::make_tuple(-1, -2, -3));
    EXPECT_EQ(errorOf([&] { tools->GetBitmapInfoMain((folder / "none.bmp").string(), w, h, d); }), err::kFileNotFound);
    // A folder path gives a path/file access error rather than file-not-found.
    EXPECT_EQ(errorOf([&] { tools->GetBitmapInfoMain(folder.path().string(), w, h, d); }), err::kPathFileAccessError);
}

TEST(BmpHelpers, SaveBitmapHandleWritesABmpOfTheBitmap) {
    zorbel::testing::TempFolder folder;
    auto tools = makeRef<ToolsC>();
    // A handle of 0 returns false.
    EXPECT_FALSE(tools->SaveBitmapHandle(0, (folder / "a.bmp").string(), Variant::missing(), Variant::missing(),
                                         Variant::missing()));
    std::vector<uint8_t> bits(5 * 3 * 4);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(i * 11);
    // A 5x3 bitmap of 32 bits per pixel, with 4 bytes per pixel and blue first.
    const gdi::HBITMAP bitmap = gdi::createBitmap(5, 3, 32, bits.data());
    ASSERT_TRUE(tools->SaveBitmapHandle(static_cast<int32_t>(bitmap), (folder / "a.bmp").string(), Variant::missing(),
                                        Variant::missing(), Variant(true)));
    // With true as the last argument, the bitmap no longer exists after saving.
    EXPECT_EQ(gdi::getObjectType(bitmap), gdi::ObjectType::None);
    gdi::Picture saved = gdi::loadPicture(folder / "a.bmp");
    EXPECT_EQ(saved.width, 5);
    EXPECT_EQ(saved.height, 3);
    auto loaded = gdi::bitmapOf(saved.handle);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = &bits[(static_cast<size_t>(y) * 5 + x) * 4];
            // The source bytes are blue, green, red, so the expected colour takes p[2], p[1] and
            // p[0].
            EXPECT_EQ(loaded->colorOfRaw(loaded->rawAt(x, y)) & 0xFFFFFF, gdi::rgb(p[2], p[1], p[0])) << x << "," << y;
        }
    gdi::releasePicture(saved);
    int32_t w = 0, h = 0, d = 0;
    const gdi::HBITMAP second = gdi::createBitmap(5, 3, 32, bits.data());
    // Width 10 and height 6 are passed, so the saved file has that size and 24 bits, not the 5x3
    // of the bitmap.
    ASSERT_TRUE(tools->SaveBitmapHandle(static_cast<int32_t>(second), (folder / "b.bmp").string(), Variant::longValue(10),
                                        Variant::longValue(6), Variant::missing()));
    tools->GetBitmapInfoMain((folder / "b.bmp").string(), w, h, d);
    EXPECT_EQ(std::tie(w, h, d), std::make_tuple(10, 6, 24));
    // Without the last argument the bitmap stays alive, so the test deletes it itself.
    EXPECT_EQ(gdi::getObjectType(second), gdi::ObjectType::Bitmap);
    gdi::deleteObject(second);
}

TEST(ToolsWithoutEffect, WriteTrueColorIconChecksItsItemsAndWritesNothing) {
    zorbel::testing::TempFolder folder;
    auto tools = makeRef<ToolsC>();
    tools->CaptureWindowContents();
    zorbel::testing::writeFile(folder / "t.ico", "unchanged");
    Ref<Collection> icons = makeCollection({toVariant(makeRef<imaging::ImageData24>())});
    // With ImageData24 items the call leaves the existing file as it was.
    tools->WriteTrueColorIcon((folder / "t.ico").string(), icons);
    EXPECT_EQ(zorbel::testing::readFile(folder / "t.ico"), "unchanged");
    icons->items().add(Variant(5));
    // Once an item that is not an image is added, the call raises a type mismatch.
    EXPECT_EQ(errorOf([&] { tools->WriteTrueColorIcon((folder / "t.ico").string(), icons); }), err::kTypeMismatch);
    Ref<Collection> valid = makeCollection({toVariant(makeRef<imaging::ImageData24>())});
    tools->WriteTrueColorIcon((folder / "none.ico").string(), valid);
    // With valid items, no file is created at a path that did not exist.
    EXPECT_FALSE(std::filesystem::exists(folder / "none.ico"));
}

}  // namespace
}  // namespace zorbel::tools
