/*
 * Builds picture files in memory: JPEGs through libjpeg, PNGs through libpng, and BMPs byte by
 * byte. Every JPEG goes through compressJpeg, which fixes 4:4:4 sampling and quality 95.
 * damagedJpeg then splices extra bytes into a finished JPEG, using findMarker to find the place
 * and inserted to copy around it. bmpFile lays out a BmpSpec, whose pixel bytes rows16 and rows32
 * can supply, and put16 and put32 write every little-endian field. PNGs come from libpng's
 * simplified memory writer, or for 16-bit samples from the classic write API, which streams into a
 * vector through writeToVector.
 */
#include "tests/support/picture_fixtures.hpp"

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <stdexcept>

namespace zorbel::testing {

namespace {

// Compresses w x h pixels of `components` bytes each in `space`, stored as `stored`.
Bytes compressJpeg(int w, int h, const Bytes& pixels, int components, J_COLOR_SPACE space, J_COLOR_SPACE stored,
                   bool adobeMarker, bool progressive = false) {
    // With the standard error manager, a fatal libjpeg error ends the process instead of coming
    // back as an exception.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer itself and reports its address and final size
    // through `out` and `size` once compression finishes.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = components;
    info.in_color_space = space;
    // jpeg_set_defaults reads in_color_space, so the input fields must be set before it;
    // jpeg_set_colorspace then chooses how the components are stored.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, stored);
    // Sampling factors of 1 for every component keep colour at full resolution (4:4:4).
    for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    // This is set after jpeg_set_colorspace, which picks its own marker setting for the stored
    // space, so this value is the one written.
    info.write_Adobe_marker = adobeMarker;
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines takes non-const rows. Row y starts at y * w * components: row 2 of
        // a 4-pixel RGB image starts at byte 24.
        auto* row = const_cast<JSAMPLE*>(pixels.data() + static_cast<size_t>(info.next_scanline) * w * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The buffer is copied out before it is freed, because after jpeg_finish_compress it belongs
    // to the caller.
    Bytes file(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return file;
}

// Scanning starts at offset 2, past the start-of-image bytes, and stops at the first 0xFF followed
// by `marker`. A fixture without that marker throws.
size_t findMarker(const Bytes& jpeg, uint8_t marker) {
    for (size_t i = 2; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) return i;
    throw std::runtime_error("fixture JPEG without the marker");
}

// Returns a copy of `jpeg` with `extra` placed before byte `at`; `at` must not exceed the size.
Bytes inserted(const Bytes& jpeg, size_t at, const Bytes& extra) {
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return out;
}

// This is libpng's write callback. png_get_io_ptr gives back the Bytes pointer passed to
// png_set_write_fn, and each piece of output is appended to it.
void writeToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

// Little-endian: put32(b, 0x11223344) appends 44 33 22 11, the low half first through put16.
void put16(Bytes& b, uint32_t v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); }
void put32(Bytes& b, uint32_t v) { put16(b, v & 0xFFFF), put16(b, v >> 16); }

Bytes jpegOfColor(int w, int h, uint8_t red, uint8_t green, uint8_t blue, bool progressive) {
    Bytes pixels;
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {red, green, blue});
    // RGB pixels go in and are stored as YCbCr, without the Adobe marker.
    return compressJpeg(w, h, pixels, 3, JCS_RGB, JCS_YCbCr, false, progressive);
}

Bytes greyJpeg(int w, int h) {
    Bytes pixels(static_cast<size_t>(w * h));
    // The uint8_t cast wraps the ramp: pixel 52 gives 260, which is stored as 4.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 5);
    return compressJpeg(w, h, pixels, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, false);
}

const char* nameOf(JpegDamage damage) {
    switch (damage) {
        case JpegDamage::StrayBytesBeforeMarker: return "stray bytes before a marker";
        case JpegDamage::ShortAppSegment: return "application segment cut short";
        case JpegDamage::JunkBeforeHeader: return "junk before the header";
        case JpegDamage::BrokenExif: return "broken EXIF block";
    }
    // Reached only for a value outside the enumerators; the same holds for the other nameOf below.
    return "?";
}

Bytes damagedJpeg(const Bytes& jpeg, JpegDamage damage) {
    switch (damage) {
        case JpegDamage::StrayBytesBeforeMarker:
            // The four bytes go directly before the first 0xFF 0xDB pair found from offset 2.
            return inserted(jpeg, findMarker(jpeg, 0xDB), {0x12, 0x34, 0x00, 0x56});
        case JpegDamage::ShortAppSegment:
            // The length covers "Exif\0\0" only; the block that followed is left behind it.
            return inserted(jpeg, 2, {0xFF, 0xE1, 0x00, 0x08, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                                      0, 1, 1, 0x0F, 0, 2, 0, 0, 0, 6});
        // 37 bytes of 0x20 go in front of the whole file, so the file no longer opens with the
        // start-of-image marker.
        case JpegDamage::JunkBeforeHeader: {
            Bytes junk(37, 0x20);
            junk.insert(junk.end(), jpeg.begin(), jpeg.end());
            return junk;
        }
        case JpegDamage::BrokenExif:
            // Inserted at offset 2, like the short segment above, so the segment follows the
            // start-of-image marker directly.
            return inserted(jpeg, 2, {0xFF, 0xE1, 0x00, 0x12, 'E', 'x', 'i', 'f', 0, 0, 'Q', 'Q', 0xEE, 0x01, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0x00, 0x07});
    }
    return jpeg;
}

const char* nameOf(InkJpeg kind) {
    switch (kind) {
        case InkJpeg::PlainCmyk: return "plain CMYK";
        case InkJpeg::AdobeCmyk: return "inverted CMYK";
        case InkJpeg::AdobeYcck: return "YCCK";
    }
    return "?";
}

Bytes inkJpeg(int w, int h, std::array<uint8_t, 4> inks, InkJpeg kind) {
    // Both Adobe kinds store inverted values: an ink of 30 becomes 225, while plain CMYK keeps 30.
    // The same flag decides whether the Adobe marker is written.
    const bool inverted = kind != InkJpeg::PlainCmyk;
    Bytes pixels;
    for (int i = 0; i < w * h; ++i)
        for (uint8_t ink : inks) pixels.push_back(inverted ? static_cast<uint8_t>(255 - ink) : ink);
    // The pixels always go in as CMYK; for YCCK, libjpeg converts them while compressing.
    const J_COLOR_SPACE stored = kind == InkJpeg::AdobeYcck ? JCS_YCCK : JCS_CMYK;
    return compressJpeg(w, h, pixels, 4, JCS_CMYK, stored, inverted);
}

Bytes bmpFile(const BmpSpec& s) {
    // Only a 40-byte header lacks room for masks. With compression 3 it is followed by three mask
    // fields, and with compression 6 by all four.
    const bool masksAfterHeader = s.headerSize == 40 && (s.compression == 3 || s.compression == 6);
    const size_t maskBytes = masksAfterHeader ? (s.compression == 6 ? 16 : 12) : 0;
    // For example, a 40-byte header, compression 3 and two palette entries give 14 + 40 + 12 + 8 =
    // 74.
    const size_t pixelOffset = 14 + s.headerSize + maskBytes + 4 * s.colorTable.size();
    Bytes b = {'B', 'M'};
    put32(b, static_cast<uint32_t>(pixelOffset + s.pixels.size())), put32(b, 0);
    put32(b, static_cast<uint32_t>(pixelOffset));
    // This line and the next two fill the 40 bytes that every header version starts with, giving
    // 54 bytes so far.
    put32(b, s.headerSize), put32(b, static_cast<uint32_t>(s.width)), put32(b, static_cast<uint32_t>(s.height));
    put16(b, 1), put16(b, s.bitCount), put32(b, s.compression), put32(b, static_cast<uint32_t>(s.pixels.size()));
    put32(b, 2835), put32(b, 2835), put32(b, static_cast<uint32_t>(s.colorTable.size())), put32(b, 0);
    // A 52-byte header holds the red, green and blue masks; a header of 56 bytes or more also
    // holds the alpha mask.
    const size_t masksInHeader = s.headerSize >= 56 ? 4 : s.headerSize >= 52 ? 3 : 0;
    for (size_t i = 0; i < masksInHeader; ++i) put32(b, s.masks[i]);
    // For a 108-byte header, 70 bytes have been written by now and the rest up to 122 is
    // zero-filled.
    b.resize(14 + s.headerSize, 0);  // colour space fields of the larger headers stay 0
    for (size_t i = 0; i < maskBytes / 4; ++i) put32(b, s.masks[i]);
    for (uint32_t c : s.colorTable) put32(b, c);
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

Bytes rows16(int32_t width, const std::vector<uint16_t>& pixels) {
    Bytes b;
    for (size_t i = 0; i < pixels.size(); ++i) {
        put16(b, pixels[i]);
        // A row ends after each `width` values and is padded to a multiple of 4. Earlier rows
        // already end on such a boundary, so the total size decides the padding: width 3 gives 6
        // bytes, padded to 8.
        if ((i + 1) % static_cast<size_t>(width) == 0)
            while (b.size() % 4) b.push_back(0);
    }
    return b;
}

// Four-byte pixels always end a row on a 4-byte boundary, so these rows need no padding.
Bytes rows32(const std::vector<uint32_t>& pixels) {
    Bytes b;
    for (uint32_t p : pixels) put32(b, p);
    return b;
}

Bytes pngRgba(int w, int h, const Bytes& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call, with no buffer, only reports the size needed. The second writes into a
    // buffer of that size, which is then trimmed to the bytes actually written. A row stride of 0
    // means rows packed w * 4 bytes apart.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("PNG fixture: size");
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("PNG fixture: write");
    out.resize(size);
    return out;
}

Bytes png16OfColor(int w, int h, uint16_t red, uint16_t green, uint16_t blue, bool gamma) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    png_set_write_fn(png, &out, writeToVector, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 16, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (gamma) png_set_gAMA(png, info, 1 / 2.2);
    png_write_info(png, info);
    // The colour is uniform, so one row serves for every line. PNG stores 16-bit samples high byte
    // first: 0x1234 goes out as 12 34.
    Bytes row;
    for (int x = 0; x < w; ++x)
        for (uint16_t v : {red, green, blue}) row.push_back(static_cast<uint8_t>(v >> 8)), row.push_back(v & 0xFF);
    for (int y = 0; y < h; ++y) png_write_row(png, row.data());
    // png_write_end flushes the last compressed data and the end chunk through writeToVector
    // before the structs are destroyed.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace zorbel::testing
