/*
 * Checks the blit code against independent expectations. A bit-by-bit reference for raster
 * operation codes is tried against all 256 codes on random bitmaps of 1, 4, 8, 24 and 32 bits.
 * Small hand-set cases then cover overlapping copies, conversion between monochrome, colour and
 * indexed formats, stretching, clipping and a missing source. Canvas pairs a memory context with a
 * bitmap of random stored values. Each test draws through the context handle and checks the result
 * through the Bitmap's raw values.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/blit.hpp"
#include "platform/gdi/brushes_palettes.hpp"
#include "platform/gdi/contexts.hpp"
#include "platform/gdi/raster_op.hpp"

namespace zorbel::gdi {
namespace {

// The classic definition, bit by bit: the result for pattern, source and destination bits
// p, s, d is bit (p << 2 | s << 1 | d) of the code's third byte.
uint32_t referenceRop(uint8_t index, uint32_t p, uint32_t s, uint32_t d, int bits) {
    uint32_t out = 0;
    for (int b = 0; b < bits; ++b) {
        // Example: p = 1, s = 0, d = 1 gives term 5, so the result bit is bit 5 of index. For
        // index 0xCC (bits 2, 3, 6 and 7 set) the result is 1 exactly when the s bit is set, which
        // is a plain source copy.
        int term = static_cast<int>(((p >> b) & 1) << 2 | ((s >> b) & 1) << 1 | ((d >> b) & 1));
        out |= ((index >> term) & 1u) << b;
    }
    return out;
}

// A memory context holding a new bitmap filled with random stored values.
struct Canvas {
    // Both handles start at 0 and are set in the constructor.
    HDC dc = 0;
    HBITMAP bitmap = 0;
    Canvas(int32_t w, int32_t h, uint16_t bits, std::mt19937& rng) {
        dc = createCompatibleDC(0);
        bitmap = createBitmap(w, h, bits);
        selectObject(dc, bitmap);
        // Random values are masked to the bits one pixel of this format can hold.
        auto b = bitmapOf(bitmap);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) b->setRaw(x, y, rng() & b->rawMask());
    }
    // The stock bitmap is selected back first, so the bitmap is no longer in the context when it
    // is deleted.
    ~Canvas() {
        selectObject(dc, stockBitmap());
        deleteObject(bitmap);
        deleteDC(dc);
    }
    Bitmap& bits() const { return *bitmapOf(bitmap); }
};

TEST(RasterOpTest, NamedCodesMatchTheirTruthTables) {
    struct Case {
        uint32_t code;
        // These three bytes are chosen so that bit b of each gives term b in the reference.
        // Evaluating any operation on them therefore yields its own index byte, which is what
        // ropIndex must report.
        uint8_t expected;  // the operation on P = 0xF0, S = 0xCC, D = 0xAA
    };
    const Case cases[] = {{rop::kSrcCopy, 0xCC},    {rop::kSrcPaint, 0xCC | 0xAA}, {rop::kSrcAnd, 0xCC & 0xAA},
                          {rop::kSrcInvert, 0x66},  {rop::kNotSrcCopy, 0x33},      {rop::kPatCopy, 0xF0},
                          {rop::kPatInvert, 0x5A},  {rop::kDstInvert, 0x55},       {rop::kBlackness, 0},
                          {rop::kWhiteness, 0xFF},  {rop::kSrcErase, 0xCC & 0x55}, {rop::kMergeCopy, 0xF0 & 0xCC}};
    for (const Case& c : cases) EXPECT_EQ(ropIndex(c.code), c.expected) << std::hex << c.code;
}

class AllRopsTest : public ::testing::TestWithParam<uint16_t> {};

// Every one of the 256 codes against the bitwise reference, with a pattern brush, on random
// bitmaps of one format; the blit lands at an offset and is clipped at the edges.
TEST_P(AllRopsTest, BlitMatchesTruthTable) {
    const uint16_t bits = GetParam();
    // Seeding with the format makes each format's random data the same on every run.
    std::mt19937 rng(bits);
    for (int index = 0; index < 256; ++index) {
        // Fresh canvases for every code, so no operation sees another's result.
        Canvas src(7, 5, bits, rng), dst(6, 6, bits, rng);
        // Taken before the blit: it supplies the D operand and the value of every pixel the blit
        // must not touch.
        Bitmap before = dst.bits();
        HBRUSH brush = createSolidBrush(rgb(0x12, 0x9A, 0xE4));
        selectObject(dst.dc, brush);
        // A solid brush gives the same stored pattern value at every pixel, converted to this
        // format.
        uint32_t pattern = dst.bits().rawOfColor(rgb(0x12, 0x9A, 0xE4));
        // The index goes into the third byte, with the lower bytes zero.
        uint32_t code = static_cast<uint32_t>(index) << 16;
        // The 7 x 5 source starts at row 1 and lands at (1, 2) on the 6 x 6 destination, so it is
        // clipped at the right and bottom edges.
        ASSERT_TRUE(bitBlt(dst.dc, 1, 2, 7, 5, src.dc, 0, 1, code));
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                // Destination (x, y) reads source (x - 1, y - 1). For example, (1, 2) reads source
                // (0, 1), the first pixel copied.
                bool inside = x >= 1 && y >= 2 && y - 2 + 1 < 5;
                uint32_t expected = inside ? referenceRop(static_cast<uint8_t>(index), pattern,
                                                          src.bits().rawAt(x - 1, y - 1), before.rawAt(x, y),
                                                          bits == 32 ? 32 : bits)
                                           : before.rawAt(x, y);
                ASSERT_EQ(dst.bits().rawAt(x, y), expected) << "rop " << index << " at " << x << "," << y;
            }
        }
        deleteObject(brush);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, AllRopsTest, ::testing::Values(1, 4, 8, 24, 32));

// Source and destination are the same row, shifted right by one. Each pixel must take its left
// neighbour's original value, not a value the same blit has already written.
TEST(BlitTest, OverlappingCopyReadsOriginalPixels) {
    std::mt19937 rng(3);
    Canvas c(8, 1, 8, rng);
    Bitmap before = c.bits();
    ASSERT_TRUE(bitBlt(c.dc, 1, 0, 7, 1, c.dc, 0, 0, rop::kSrcCopy));
    for (int32_t x = 1; x < 8; ++x) EXPECT_EQ(c.bits().rawAt(x, 0), before.rawAt(x - 1, 0));
}

// Only an exact match with the source's background colour becomes 1. Pixel 2 differs from it by
// one in blue and still becomes 0, as does pure white.
TEST(BlitTest, ColourToMonochromeUsesSourceBackground) {
    std::mt19937 rng(1);
    Canvas color(3, 1, 24, rng), mono(3, 1, 1, rng);
    setPixel(color.dc, 0, 0, rgb(10, 20, 30));
    setPixel(color.dc, 1, 0, rgb(255, 255, 255));
    setPixel(color.dc, 2, 0, rgb(10, 20, 31));
    setBkColor(color.dc, rgb(10, 20, 30));
    ASSERT_TRUE(bitBlt(mono.dc, 0, 0, 3, 1, color.dc, 0, 0, rop::kSrcCopy));
    EXPECT_EQ(mono.bits().rawAt(0, 0), 1u);  // the background colour becomes white
    EXPECT_EQ(mono.bits().rawAt(1, 0), 0u);  // white that is not the background becomes black
    EXPECT_EQ(mono.bits().rawAt(2, 0), 0u);
}

// Source bit 0 takes the destination's text colour, and bit 1 takes its background colour.
TEST(BlitTest, MonochromeToColourUsesDestinationTextAndBackground) {
    std::mt19937 rng(1);
    Canvas mono(2, 1, 1, rng), color(2, 1, 32, rng);
    mono.bits().setRaw(0, 0, 0);
    mono.bits().setRaw(1, 0, 1);
    setTextColor(color.dc, rgb(1, 2, 3));
    setBkColor(color.dc, rgb(200, 100, 50));
    ASSERT_TRUE(bitBlt(color.dc, 0, 0, 2, 1, mono.dc, 0, 0, rop::kSrcCopy));
    EXPECT_EQ(getPixel(color.dc, 0, 0), rgb(1, 2, 3));
    EXPECT_EQ(getPixel(color.dc, 1, 0), rgb(200, 100, 50));
}

TEST(BlitTest, CopiesBetween24And32BitsKeepTheColoursAndClearTheFourthByte) {
    // Both directions are tried. Only the low 24 bits of the source value are expected in the
    // target.
    for (auto [from, to] : {std::pair<uint16_t, uint16_t>{24, 32}, {32, 24}}) {
        std::mt19937 rng(from);
        Canvas source(13, 5, from, rng), target(17, 7, to, rng);
        Bitmap before = target.bits();
        ASSERT_TRUE(bitBlt(target.dc, 3, 1, 12, 5, source.dc, 2, 1, rop::kSrcCopy));
        for (int32_t y = 0; y < 7; ++y) {
            for (int32_t x = 0; x < 17; ++x) {
                // The blit asks for 12 x 5 from source (2, 1), but the 13 x 5 source has only
                // columns 2 to 12 and rows 1 to 4. So target columns 3 to 13 and rows 1 to 4
                // change, and target (x, y) reads source (x - 1, y).
                const bool copied = x >= 3 && x < 14 && y >= 1 && y < 5;  // cut by the source at 13 x 5
                const uint32_t expected = copied ? source.bits().rawAt(x - 1, y) & 0xFFFFFF : before.rawAt(x, y);
                ASSERT_EQ(target.bits().rawAt(x, y), expected) << from << " to " << to << " at " << x << "," << y;
            }
        }
    }
}

TEST(BlitTest, IndexedDestinationTakesNearestTableEntry) {
    std::mt19937 rng(1);
    Canvas color(1, 1, 24, rng), indexed(1, 1, 4, rng);
    setPixel(color.dc, 0, 0, rgb(250, 5, 5));
    ASSERT_TRUE(bitBlt(indexed.dc, 0, 0, 1, 1, color.dc, 0, 0, rop::kSrcCopy));
    EXPECT_EQ(getPixel(indexed.dc, 0, 0), rgb(255, 0, 0));
}

// Two source columns fill four destination columns, each repeated twice. Two source rows shrink to
// one, which keeps the top row's values 1 and 2.
TEST(BlitTest, StretchIsNearestNeighbour) {
    std::mt19937 rng(1);
    Canvas src(2, 2, 24, rng), dst(4, 2, 24, rng);
    setPixel(src.dc, 0, 0, rgb(1, 0, 0));
    setPixel(src.dc, 1, 0, rgb(2, 0, 0));
    setPixel(src.dc, 0, 1, rgb(3, 0, 0));
    setPixel(src.dc, 1, 1, rgb(4, 0, 0));
    ASSERT_TRUE(stretchBlt(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 2, rop::kSrcCopy));
    const ColorRef expected[4] = {rgb(1, 0, 0), rgb(1, 0, 0), rgb(2, 0, 0), rgb(2, 0, 0)};
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(getPixel(dst.dc, x, 0), expected[x]);
}

TEST(BlitTest, FillRectAndPixelsStayInsideTheSurface) {
    std::mt19937 rng(1);
    Canvas c(4, 4, 24, rng);
    HBRUSH brush = createSolidBrush(rgb(9, 8, 7));
    // The rectangle lies partly outside the 4 x 4 surface. fillRect still reports 1, and only the
    // part inside is painted.
    EXPECT_EQ(fillRect(c.dc, Rect{-2, 1, 2, 10}, brush), 1);
    EXPECT_EQ(getPixel(c.dc, 1, 3), rgb(9, 8, 7));
    EXPECT_NE(getPixel(c.dc, 2, 1), rgb(9, 8, 7));
    // Reading or writing outside the surface gives kInvalidColor.
    EXPECT_EQ(getPixel(c.dc, 4, 0), kInvalidColor);
    EXPECT_EQ(setPixel(c.dc, -1, 0, 0), kInvalidColor);
    deleteObject(brush);
}

// An operation that reads the source fails when no source context is given. Blackness needs no
// source, succeeds and writes 0.
TEST(BlitTest, SourceOperationWithoutSourceFails) {
    std::mt19937 rng(1);
    Canvas c(2, 2, 24, rng);
    EXPECT_FALSE(bitBlt(c.dc, 0, 0, 2, 2, 0, 0, 0, rop::kSrcCopy));
    EXPECT_TRUE(bitBlt(c.dc, 0, 0, 2, 2, 0, 0, 0, rop::kBlackness));
    EXPECT_EQ(getPixel(c.dc, 1, 1), 0u);
}

}  // namespace
}  // namespace zorbel::gdi
