// The picture loader on files as other programs write them: damaged and print JPEGs, BMPs with
// bit-field masks or run-length compression, 16-bit PNGs.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frame/error.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/picture.hpp"
#include "tests/support/picture_fixtures.hpp"

namespace zorbel::gdi {
namespace {

using testing::BmpSpec;
using testing::Bytes;

// Red, green, blue and stored alpha of a pixel of a loaded bitmap.
struct Pixel {
    // alpha is only read from 32-bit bitmaps. For every other format it is 0.
    int red, green, blue, alpha;
};

// Loads a picture from memory for one test and releases it on destruction. Copying is deleted so
// that the picture is released exactly once.
class Loaded {
public:
    // picture_ is declared before bitmap_, so it is loaded first and its handle is ready when
    // bitmap_ is looked up.
    explicit Loaded(const Bytes& bytes) : picture_(loadPictureFromMemory(bytes)), bitmap_(bitmapOf(picture_.handle)) {}
    ~Loaded() { releasePicture(picture_); }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;

    const Bitmap& bitmap() const { return *bitmap_; }
    // The colour comes from the bitmap's own mapping of the stored value. Alpha is the top byte of
    // the stored value.
    Pixel at(int32_t x, int32_t y) const {
        const uint32_t raw = bitmap_->rawAt(x, y);
        const ColorRef c = bitmap_->colorOfRaw(raw);
        return {redOf(c), greenOf(c), blueOf(c), bitmap_->bitCount() == 32 ? static_cast<int>(raw >> 24) : 0};
    }

private:
    Picture picture_;
    std::shared_ptr<Bitmap> bitmap_;
};

// Only red, green and blue are compared. Callers check alpha on their own where it matters.
void expectNear(const Pixel& got, const Pixel& want, int tolerance, const std::string& what) {
    EXPECT_NEAR(got.red, want.red, tolerance) << what;
    EXPECT_NEAR(got.green, want.green, tolerance) << what;
    EXPECT_NEAR(got.blue, want.blue, tolerance) << what;
}

// Each kind of damage is applied to the same clean 16 x 8 JPEG. Each must still load at full width
// with its colour within 4, since JPEG is lossy.
TEST(PictureFormatsTest, JpegsTheDecoderOnlyWarnsAboutLoad) {
    const Bytes clean = testing::jpegOfColor(16, 8, 30, 160, 220);
    for (testing::JpegDamage damage : testing::kAllJpegDamage) {
        Loaded loaded(testing::damagedJpeg(clean, damage));
        EXPECT_EQ(loaded.bitmap().width(), 16) << testing::nameOf(damage);
        expectNear(loaded.at(3, 2), {30, 160, 220, 0}, 4, testing::nameOf(damage));
    }
}

TEST(PictureFormatsTest, ProgressiveAndGreyJpegsLoad) {
    Loaded progressive(testing::jpegOfColor(40, 24, 20, 220, 90, true));
    EXPECT_EQ(progressive.bitmap().width(), 40);
    // (39, 23) is the last pixel, so the whole progressive picture had to be decoded.
    expectNear(progressive.at(39, 23), {20, 220, 90, 0}, 4, "progressive");
    Loaded grey(testing::greyJpeg(9, 9));
    const Pixel p = grey.at(4, 4);
    EXPECT_EQ(p.red, p.green);
    EXPECT_EQ(p.green, p.blue);
}

TEST(PictureFormatsTest, PrintJpegsAreConvertedFromTheirInks) {
    for (testing::InkJpeg kind : testing::kAllInkJpegs) {
        Loaded loaded(testing::inkJpeg(4, 4, {0, 255, 0, 64}, kind));  // magenta ink, a quarter black
        // With no cyan or yellow, red and blue lose only the black, so 255 - 64 = 191. Full
        // magenta leaves green at 0.
        expectNear(loaded.at(1, 1), {191, 0, 191, 0}, 4, testing::nameOf(kind));
    }
}

// Tolerance 0 demands exact scaling of each field to 0 to 255. For example, 5-5-5 blue 0x10 is 16
// of 31, which gives 16 * 255 / 31 ≈ 132. The 10-11-11 green value 1024 of 2047 gives ≈ 128, and
// the 4-4-4-4 value 8 of 15 gives 136.
TEST(PictureFormatsTest, MaskedBmpsHonourTheirMasks) {
    struct Case {
        const char* name;
        BmpSpec spec;
        Pixel want;
    };
    const Case cases[] = {
        {"16 bits, no masks: 5-5-5", {40, 2, 1, 16, 0, {}, {}, testing::rows16(2, {0x7C00 | 0x0010, 0})},
         {255, 0, 132, 0}},
        {"16 bits, 5-6-5 after the header",
         {40, 2, 1, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, {}, testing::rows16(2, {0x07E0 | 0x0010, 0})},
         {0, 255, 132, 0}},
        {"32 bits, version 3 header, red-green-blue-alpha",
         {56, 1, 1, 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, {}, testing::rows32({0x11223344})},
         {0x11, 0x22, 0x33, 0x44}},
        {"32 bits, version 4 header, 10-11-11",
         {108, 1, 1, 32, 3, {0xFFC00000, 0x003FF800, 0x000007FF, 0}, {},
          testing::rows32({(1023u << 22) | (1024u << 11)})},
         {255, 128, 0, 0}},
        {"32 bits, version 5 header, red in the low byte",
         {124, 1, 1, 32, 3, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}, {}, testing::rows32({0x00332211})},
         {0x11, 0x22, 0x33, 0}},
        {"16 bits, version 5 header, 4-4-4-4 with alpha",
         {124, 2, 1, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}, testing::rows16(2, {0x80F8, 0})},
         {0, 255, 136, 136}},
        {"32 bits, alpha masks after the header",
         {40, 1, 1, 32, 6, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {}, testing::rows32({0x80102030})},
         {0x10, 0x20, 0x30, 0x80}},
    };
    for (const Case& c : cases) {
        Loaded loaded(testing::bmpFile(c.spec));
        expectNear(loaded.at(0, 0), c.want, 0, c.name);
        EXPECT_EQ(loaded.at(0, 0).alpha, c.want.alpha) << c.name;
    }
}

TEST(PictureFormatsTest, MasksThatCannotDescribeAPixelAreRefused) {
    const std::array<std::array<uint32_t, 4>, 3> badMasks = {{
        {0xF0F0, 0x0F00, 0x000F, 0},     // red in two pieces
        {0xFF00, 0x0FF0, 0x000F, 0},     // red and green overlap
        {0x1F0000, 0x07E0, 0x001F, 0},   // red outside a 16-bit pixel
    }};
    for (const auto& masks : badMasks) {
        BmpSpec spec{40, 1, 1, 16, 3, masks, {}, testing::rows16(1, {0xFFFF})};
        // The constructor's load must throw Error for each bad set of masks.
        EXPECT_THROW(Loaded{testing::bmpFile(spec)}, Error) << std::hex << masks[0];
    }
}

// Four colours: 0 black, 1 red, 2 green, 3 blue.
const std::vector<uint32_t> kFourColours = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// Compression 1 for 8-bit pictures and 2 for 4-bit ones, each with the four-colour table above.
Bytes rle(int32_t width, int32_t height, uint16_t bits, const Bytes& data) {
    return testing::bmpFile({40, width, height, bits, bits == 8 ? 1u : 2u, {}, kFourColours, data});
}

// The indices of a loaded indexed picture, top row first.
std::vector<std::string> indexRows(const Loaded& loaded) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < loaded.bitmap().height(); ++y) {
        std::string row;
        // Each index becomes a single digit, which works because the table holds only four
        // colours.
        for (int32_t x = 0; x < loaded.bitmap().width(); ++x) row += static_cast<char>('0' + loaded.bitmap().rawAt(x, y));
        rows.push_back(row);
    }
    return rows;
}

// Data starts at the bottom row. In the first case: a run of three 1s, then a literal 2, 3, 2 cut
// at width 5, giving "11123". Then end of line. A delta of (1, 1) skips to x = 1 of the top row,
// where a run of two 3s gives "03300". End of picture leaves the middle row 0.
TEST(PictureFormatsTest, RunLengthBmpsExpandAndClipEveryRun) {
    struct Case {
        const char* name;
        int32_t width, height;
        uint16_t bits;
        Bytes data;
        std::vector<std::string> rows;  // top row first
    };
    const Case cases[] = {
        {"8-bit runs, literal, delta", 5, 3, 8,
         {3, 1, 0, 3, 2, 3, 2, 0, /*EOL*/ 0, 0, /*delta*/ 0, 2, 1, 1, 2, 3, 0, 1},
         {"03300", "00000", "11123"}},
        {"8-bit run past the row end is cut at the row", 4, 2, 8, {200, 2, 0, 0, 1, 1, 0, 1}, {"1000", "2222"}},
        {"8-bit delta past the picture ends it", 3, 2, 8, {1, 3, 0, 2, 200, 200, 2, 1, 0, 1}, {"000", "300"}},
        {"8-bit literal past the row end is cut", 2, 2, 8, {0, 5, 1, 2, 3, 1, 2, 0, 0, 1, 1, 0}, {"00", "12"}},
        {"8-bit data ends inside a literal", 4, 1, 8, {0, 6, 3, 3}, {"3300"}},
        {"rows past the top are dropped", 2, 1, 8, {2, 1, 0, 0, 2, 2, 0, 0, 2, 3, 0, 1}, {"11"}},
        {"4-bit runs alternate, odd literal", 5, 2, 4, {5, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1}, {"31200", "12121"}},
        {"4-bit run past the row end", 3, 1, 4, {255, 0x23, 0, 1}, {"232"}},
    };
    for (const Case& c : cases) {
        Loaded loaded(rle(c.width, c.height, c.bits, c.data));
        EXPECT_EQ(loaded.bitmap().bitCount(), c.bits) << c.name;
        EXPECT_EQ(indexRows(loaded), c.rows) << c.name;
    }
    // A one-pixel run of index 3 must come out blue, the fourth table entry.
    Loaded colours(rle(1, 1, 8, {1, 3, 0, 1}));
    expectNear(colours.at(0, 0), {0, 0, 255, 0}, 0, "colour table of a compressed picture");
}

// Samples like 0x8080 must come out as their high byte, 128, with or without a gamma chunk, within
// 2.
TEST(PictureFormatsTest, SixteenBitPngsWithoutGammaAreSrgb) {
    for (bool gamma : {false, true}) {
        Loaded loaded(testing::png16OfColor(3, 2, 0x8080, 0x4040, 0xC0C0, gamma));
        expectNear(loaded.at(1, 1), {128, 64, 192, 0}, 2, gamma ? "with gamma" : "without gamma");
    }
}

}  // namespace
}  // namespace zorbel::gdi
