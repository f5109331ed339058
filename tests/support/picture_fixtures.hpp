#pragma once
// Picture files written in code, as other programs write them: JPEGs with the damage
// decoders only warn about, CMYK and YCCK JPEGs, BMPs of every header version with bit-field
// masks, run-length compressed BMPs and 16-bit PNGs. Used by the picture tests and to make
// the seed corpus of the picture fuzz targets.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zorbel::testing {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v);
void put32(Bytes& b, uint32_t v);

// A w x h JPEG of one colour (4:4:4, quality 95), baseline or progressive.
Bytes jpegOfColor(int w, int h, uint8_t red, uint8_t green, uint8_t blue, bool progressive = false);
// A w x h grey JPEG of a ramp.
Bytes greyJpeg(int w, int h);

// Damage found in real files that a decoder reads past with a warning.
enum class JpegDamage {
    StrayBytesBeforeMarker,  // junk between two segments
    ShortAppSegment,         // a JFIF segment cut short by its own length
    JunkBeforeHeader,        // bytes before the start-of-image marker
    BrokenExif,              // an EXIF segment whose block is garbage
};
inline constexpr std::array<JpegDamage, 4> kAllJpegDamage = {
    JpegDamage::StrayBytesBeforeMarker, JpegDamage::ShortAppSegment, JpegDamage::JunkBeforeHeader,
    JpegDamage::BrokenExif};
const char* nameOf(JpegDamage damage);
Bytes damagedJpeg(const Bytes& jpeg, JpegDamage damage);

// Print-ready JPEGs of one ink mix (amounts 0..255 of cyan, magenta, yellow, black).
enum class InkJpeg {
    PlainCmyk,  // CMYK, no Adobe marker: values are ink amounts
    AdobeCmyk,  // CMYK with the Adobe marker: values stored inverted
    AdobeYcck,  // YCCK with the Adobe marker, inverted, as print software writes it
};
inline constexpr std::array<InkJpeg, 3> kAllInkJpegs = {InkJpeg::PlainCmyk, InkJpeg::AdobeCmyk, InkJpeg::AdobeYcck};
const char* nameOf(InkJpeg kind);
Bytes inkJpeg(int w, int h, std::array<uint8_t, 4> inks, InkJpeg kind);

// A BMP file: the information header of `headerSize` bytes (40, 52, 56, 108 or 124) with
// `masks` (red, green, blue, alpha) in it when it has room, or after a 40-byte header when
// the compression asks for them, then the colour table and the pixel bytes.
struct BmpSpec {
    uint32_t headerSize = 40;
    int32_t width = 1;
    int32_t height = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    std::array<uint32_t, 4> masks{};
    std::vector<uint32_t> colorTable;
    Bytes pixels;
};
Bytes bmpFile(const BmpSpec& spec);

// Rows of 16-bit pixels, padded to 4 bytes; `pixels` holds rows * width values bottom-up.
Bytes rows16(int32_t width, const std::vector<uint16_t>& pixels);
Bytes rows32(const std::vector<uint32_t>& pixels);

// A w x h 8-bit RGBA PNG of the given pixels (w * h * 4 bytes, top row first).
Bytes pngRgba(int w, int h, const Bytes& rgba);

// A w x h PNG of one 16-bit RGB colour; with `gamma` a gAMA chunk of 1/2.2 is written.
Bytes png16OfColor(int w, int h, uint16_t red, uint16_t green, uint16_t blue, bool gamma);

}  // namespace zorbel::testing
