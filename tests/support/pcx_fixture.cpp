/*
 * Writes PCX images byte by byte. pcxHeader fills the fixed 128-byte header in little-endian
 * order, and pcxRunLengths codes one scan line at a time. pcx256 and pcx24 append the coded lines
 * after the header. Because each line is coded separately, no run crosses a line or plane
 * boundary. The 256-colour form ends with a marker byte and a 768-byte palette; the 24-bit form
 * has no trailer.
 */
#include "tests/support/pcx_fixture.hpp"

namespace zorbel::testing {

namespace {

void put16(PcxBytes& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

PcxBytes pcxHeader(int bitsPerPixel, int planes, int width, int height, int bytesPerLine) {
    PcxBytes header(128, 0);
    // Manufacturer 10, version 5, encoding 1 for run-length coding, then the bits per pixel.
    header[0] = 10, header[1] = 5, header[2] = 1, header[3] = static_cast<uint8_t>(bitsPerPixel);
    // The window's maximum corner is stored inclusively; its minimum corner stays at zero.
    put16(header, 8, width - 1);
    put16(header, 10, height - 1);
    put16(header, 12, 72), put16(header, 14, 72);
    header[65] = static_cast<uint8_t>(planes);
    put16(header, 66, bytesPerLine);
    put16(header, 68, 1);
    return header;
}

PcxBytes pcxRunLengths(const uint8_t* bytes, size_t count) {
    PcxBytes out;
    for (size_t i = 0; i < count;) {
        size_t run = 1;
        while (i + run < count && run < 63 && bytes[i + run] == bytes[i]) ++run;
        // A byte with its top two bits set would be read as a count, so it gets a count byte even
        // when it stands alone. For example, a single 0xC5 becomes 0xC1 0xC5.
        if (run > 1 || bytes[i] >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(bytes[i]);
        i += run;
    }
    return out;
}

PcxBytes pcx256(int width, int height, int bytesPerLine, const std::vector<uint8_t>& indices,
                const std::array<uint8_t, 768>& palette) {
    PcxBytes file = pcxHeader(8, 1, width, height, bytesPerLine);
    for (int row = 0; row < height; ++row) {
        PcxBytes line = pcxRunLengths(indices.data() + static_cast<size_t>(row) * bytesPerLine, bytesPerLine);
        file.insert(file.end(), line.begin(), line.end());
    }
    file.push_back(12);
    file.insert(file.end(), palette.begin(), palette.end());
    return file;
}

PcxBytes pcx24(int width, int height, const std::vector<uint8_t>& rgb) {
    // Rounds the width up to even, so 5 gives 6; the padding byte is zero.
    const int bytesPerLine = width + (width & 1);
    PcxBytes file = pcxHeader(8, 3, width, height, bytesPerLine);
    std::vector<uint8_t> plane(static_cast<size_t>(bytesPerLine));
    for (int row = 0; row < height; ++row)
        for (int channel = 0; channel < 3; ++channel) {
            for (int x = 0; x < bytesPerLine; ++x)
                plane[x] = x < width ? rgb[(static_cast<size_t>(row) * width + x) * 3 + channel] : 0;
            PcxBytes coded = pcxRunLengths(plane.data(), plane.size());
            file.insert(file.end(), coded.begin(), coded.end());
        }
    return file;
}

}  // namespace zorbel::testing
