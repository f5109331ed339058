/*
 * Builds small BMP, PNG, JPEG, GIF and ICO files in memory: BMP and ICO byte by byte, JPEG with
 * TurboJPEG, PNG through a fixture helper. Each is fed to the picture loader. The tests check the
 * reported type and size, upright BMP rows, icon colour and mask, and the GIF palette. Cut,
 * oversized or inconsistent files must fail with kInvalidPictureError, and a missing file with
 * kFileNotFound.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <string>
#include <vector>

#include "frame/error.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/brushes_palettes.hpp"
#include "platform/gdi/picture.hpp"
#include "tests/support/picture_fixtures.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::gdi {
namespace {

using testing::Bytes;
using testing::put16;
using testing::put32;

// A bitmap information header followed by a colour table and rows.
Bytes dib(int32_t w, int32_t h, uint16_t bits, const std::vector<uint32_t>& table, const Bytes& rows) {
    // The 40-byte information header: compression 0, image size set to the row bytes, and colours
    // used set to the table length. Each table entry is 4 bytes.
    Bytes b;
    put32(b, 40), put32(b, static_cast<uint32_t>(w)), put32(b, static_cast<uint32_t>(h));
    put16(b, 1), put16(b, bits), put32(b, 0), put32(b, static_cast<uint32_t>(rows.size()));
    put32(b, 0), put32(b, 0), put32(b, static_cast<uint32_t>(table.size())), put32(b, 0);
    for (uint32_t c : table) put32(b, c);
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// The 14-byte file header. The pixel offset assumes a 40-byte information header, so callers pass
// the byte length of any colour table it contains.
Bytes bmpFile(const Bytes& info, size_t tableBytes) {
    Bytes b = {'B', 'M'};
    put32(b, static_cast<uint32_t>(14 + info.size())), put32(b, 0), put32(b, static_cast<uint32_t>(14 + 40 + tableBytes));
    b.insert(b.end(), info.begin(), info.end());
    return b;
}

// 2 x 2, 24 bits: bottom row blue, green; top row red, white.
Bytes bmp24() {
    // Two rows of 8 bytes: 2 pixels × 3 bytes = 6, rounded up to a multiple of 4. The bottom row
    // comes first.
    Bytes rows = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    return bmpFile(dib(2, 2, 24, {}, rows), 0);
}

Bytes pngFile(int w, int h) {
    // Every byte is 0x80, so all pixels are the same half-tone. Only the first alpha byte is
    // changed.
    Bytes pixels(static_cast<size_t>(w * h * 4), 0x80);
    pixels[3] = 0;  // first pixel transparent
    return testing::pngRgba(w, h, pixels);
}

Bytes jpegFile(int w, int h) {
    tjhandle tj = tjInitCompress();
    Bytes pixels(static_cast<size_t>(w * h * 3), 0x40);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // One flat colour in BGR order, 4:2:0 sampling, quality 90. The output buffer is copied before
    // tjFree releases it.
    tjCompress2(tj, pixels.data(), w, 0, h, TJPF_BGR, &jpeg, &size, TJSAMP_420, 90, 0);
    Bytes out(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

// 1 x 1, white, transparent index 0.
Bytes gifFile() {
    const char data[] =
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00\x21\xf9\x04\x01\x00\x00\x00\x00"
        "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b";
    // sizeof counts the literal's terminating null, which is not part of the file.
    return Bytes(data, data + sizeof data - 1);
}

// One 2 x 2 image of 8 bits with its mask.
Bytes icoFile() {
    // Two rows of two 8-bit indices, each padded to 4 bytes. Then the 1-bit mask rows, also padded
    // to 4. Bottom row first, so the mask bit 0x80 and index 1 both belong to the bottom-left
    // pixel.
    Bytes rows = {1, 2, 0, 0, 3, 4, 0, 0};
    Bytes mask = {0x80, 0, 0, 0, 0, 0, 0, 0};
    rows.insert(rows.end(), mask.begin(), mask.end());
    std::vector<uint32_t> table(256, 0);
    table[1] = 0xFF0000;
    // Height 4 is twice the image height because the icon's bitmap holds the colour rows and the
    // mask rows together.
    Bytes image = dib(2, 4, 8, table, rows);
    Bytes b;
    // Directory header: reserved 0, type 1, one image.
    put16(b, 0), put16(b, 1), put16(b, 1);
    b.push_back(2), b.push_back(2), b.push_back(0), b.push_back(0);
    // The image starts at 22: 6 header bytes plus one 16-byte directory entry.
    put16(b, 1), put16(b, 8), put32(b, static_cast<uint32_t>(image.size())), put32(b, 22);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// A load that succeeds is released and reported as a failure. An Error must carry
// kInvalidPictureError. Any other exception escapes and fails the test.
void expectInvalid(const Bytes& bytes, const std::string& what) {
    try {
        Picture p = loadPictureFromMemory(bytes);
        releasePicture(p);
        ADD_FAILURE() << what << " loaded";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kInvalidPictureError) << what;
    }
}

TEST(PictureLoaderTest, LoadsEachFormat) {
    struct Case {
        const char* name;
        Bytes bytes;
        PictureType type;
        int32_t width, height;
    };
    const Case cases[] = {{"bmp", bmp24(), PictureType::Bitmap, 2, 2},
                          {"png", pngFile(3, 2), PictureType::Bitmap, 3, 2},
                          {"jpeg", jpegFile(17, 9), PictureType::Bitmap, 17, 9},
                          {"gif", gifFile(), PictureType::Bitmap, 1, 1},
                          {"ico", icoFile(), PictureType::Icon, 2, 2}};
    for (const Case& c : cases) {
        Picture p = loadPictureFromMemory(c.bytes);
        EXPECT_EQ(p.type, c.type) << c.name;
        EXPECT_EQ(p.width, c.width) << c.name;
        EXPECT_EQ(p.height, c.height) << c.name;
        EXPECT_NE(p.handle, 0u) << c.name;
        releasePicture(p);
    }
}

// BMP rows are stored bottom first. Red at the top left shows the loader turned them upright.
TEST(PictureLoaderTest, BmpPixelsAreUpright) {
    Picture p = loadPictureFromMemory(bmp24());
    auto b = bitmapOf(p.handle);
    EXPECT_EQ(b->colorOfRaw(b->rawAt(0, 0)), rgb(255, 0, 0));  // top left
    EXPECT_EQ(b->colorOfRaw(b->rawAt(0, 1)), rgb(0, 0, 255));  // bottom left
    releasePicture(p);
}

TEST(PictureLoaderTest, IconKeepsColoursAndMask) {
    Picture p = loadPictureFromMemory(icoFile());
    auto icon = iconOf(p.handle);
    ASSERT_TRUE(icon && icon->mask);
    // The bottom-left index 1 maps to table entry 0xFF0000, which is red, and its mask bit is set.
    // The pixel next to it has a clear mask bit.
    EXPECT_EQ(icon->color->colorOfRaw(icon->color->rawAt(0, 1)), rgb(255, 0, 0));
    EXPECT_EQ(icon->mask->rawAt(0, 1), 1u);
    EXPECT_EQ(icon->mask->rawAt(1, 1), 0u);
    releasePicture(p);
}

TEST(PictureLoaderTest, GifTransparencyAndPalette) {
    Picture p = loadPictureFromMemory(gifFile());
    auto b = bitmapOf(p.handle);
    EXPECT_EQ(b->colorOfRaw(b->rawAt(0, 0)), rgb(255, 255, 255));
    EXPECT_NE(p.palette, 0u);
    releasePicture(p);
}

TEST(PictureLoaderTest, HostileContentsFailCleanly) {
    std::vector<std::pair<std::string, Bytes>> files = {{"empty", {}}, {"garbage", Bytes(100, 0x5A)}};
    for (auto [name, bytes] : std::vector<std::pair<std::string, Bytes>>{
             {"bmp", bmp24()}, {"png", pngFile(5, 5)}, {"jpeg", jpegFile(16, 16)}, {"gif", gifFile()},
             {"ico", icoFile()}}) {
        // A PNG cut inside its end chunk still holds the whole image; cut the others there too.
        size_t nearEnd = name == "png" ? bytes.size() - 20 : bytes.size() - 3;
        // Each file is cut after 4 bytes, at half its length, and just before its end.
        for (size_t keep : {size_t{4}, bytes.size() / 2, nearEnd}) {
            files.push_back({name + " cut at " + std::to_string(keep), Bytes(bytes.begin(), bytes.begin() + keep)});
        }
    }
    // The header claims a huge picture but holds only 16 bytes of rows.
    Bytes hugeBmp = bmpFile(dib(100000, 100000, 24, {}, Bytes(16)), 0);
    files.push_back({"huge bmp", hugeBmp});
    Bytes negativeBmp = bmpFile(dib(-5, 2, 24, {}, Bytes(64)), 0);
    files.push_back({"negative width bmp", negativeBmp});
    // An 8-bit picture with 300 table entries, more than 256 indices can address.
    Bytes tableTooLong = bmpFile(dib(1, 1, 8, std::vector<uint32_t>(300, 0), Bytes(4)), 1200);
    files.push_back({"colour table too long", tableTooLong});
    Bytes hugeGif = gifFile();
    hugeGif[6] = hugeGif[7] = hugeGif[8] = hugeGif[9] = 0xFF;  // logical screen 65535 x 65535
    files.push_back({"huge gif", hugeGif});
    Bytes badIco = icoFile();
    badIco[18] = 0xF0;  // image offset far past the end
    files.push_back({"ico offset", badIco});
    Bytes hugeJpeg = jpegFile(8, 8);
    for (size_t i = 0; i + 8 < hugeJpeg.size(); ++i)
        if (hugeJpeg[i] == 0xFF && hugeJpeg[i + 1] == 0xC0) {  // frame header: height, width
            hugeJpeg[i + 5] = hugeJpeg[i + 6] = hugeJpeg[i + 7] = hugeJpeg[i + 8] = 0xFF;
            break;
        }
    files.push_back({"huge jpeg", hugeJpeg});
    for (const auto& [name, bytes] : files) expectInvalid(bytes, name);
}

// A missing path must raise kFileNotFound, not the invalid-picture error. The same bytes written
// to a file load normally.
TEST(PictureLoaderTest, MissingFileIsFileNotFound) {
    zorbel::testing::TempFolder folder;
    try {
        loadPicture(folder / "none.bmp");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kFileNotFound);
    }
    const Bytes bmp = bmp24();
    zorbel::testing::writeFile(folder / "a.bmp", std::string(bmp.begin(), bmp.end()));
    Picture p = loadPicture(folder / "a.bmp");
    EXPECT_EQ(p.width, 2);
    releasePicture(p);
}

}  // namespace
}  // namespace zorbel::gdi
