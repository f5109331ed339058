#include "tools/pcx_decoder.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/decoded_image.hpp"

namespace zorbel::tools {

namespace {

constexpr uint8_t kRunMarker = 0xC0;
constexpr uint8_t kPaletteMarker = 12;

struct PcxHeader {
    uint8_t bitsPerPixel = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t planes = 0;
    uint32_t bytesPerLine = 0;
};

int16_t i16At(std::span<const uint8_t> b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

PcxHeader headerOf(std::span<const uint8_t> file) {
    PcxHeader h;
    h.bitsPerPixel = file[3];
    h.width = int32_t{i16At(file, 8)} - i16At(file, 4) + 1;
    h.height = int32_t{i16At(file, 10)} - i16At(file, 6) + 1;
    h.planes = file[65];
    h.bytesPerLine = static_cast<uint16_t>(i16At(file, 66));
    return h;
}

// The most bytes `codedBytes` bytes of coded data can expand to.
uint64_t mostDecodedFrom(size_t codedBytes) { return (uint64_t{codedBytes} / 2 + 1) * 63; }

// Decodes a stream of coded bytes that runs on from one scan line to the next: a run may
// end in the next line.
class RunStream {
public:
    explicit RunStream(std::span<const uint8_t> coded) : p_(coded.data()), end_(coded.data() + coded.size()) {}

    // Fills out[0, n); returns how many bytes the data gave.
    size_t fill(uint8_t* out, size_t n) {
        size_t done = 0;
        while (done < n) {
            if (pending_ > 0) {
                const size_t take = std::min<size_t>(pending_, n - done);
                std::memset(out + done, value_, take);
                done += take, pending_ -= static_cast<uint32_t>(take);
                continue;
            }
            if (p_ == end_) break;
            const uint8_t byte = *p_++;
            if (byte < kRunMarker) {
                out[done++] = byte;
            } else {
                if (p_ == end_) break;
                pending_ = byte & 0x3F, value_ = *p_++;
            }
        }
        return done;
    }
    bool exhausted() const { return pending_ == 0 && p_ == end_; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    uint32_t pending_ = 0;
    uint8_t value_ = 0;
};

// Each row takes exactly `lineBytes` bytes: a run that would pass the line's end is cut
// there and the rest of it dropped. Reading past the data is an overrun.
bool decodeIndexedRows(std::span<const uint8_t> coded, uint32_t lineBytes, gdi::Bitmap& bitmap) {
    const uint8_t* p = coded.data();
    const uint8_t* end = p + coded.size();
    for (int32_t y = 0; y < bitmap.height(); ++y) {
        uint8_t* row = bitmap.row(y);
        uint32_t column = 0;
        while (column < lineBytes) {
            if (p == end) return false;
            const uint8_t byte = *p++;
            if (byte < kRunMarker) {
                row[column++] = byte;
                continue;
            }
            if (p == end) return false;
            const uint32_t count = std::min<uint32_t>(byte & 0x3F, lineBytes - column);
            std::memset(row + column, *p++, count);
            column += count;
        }
    }
    return true;
}

PcxResult decode256(std::span<const uint8_t> file, const PcxHeader& h) {
    if (file.size() < kPcxHeaderBytes + kPcxPaletteTrailerBytes ||
        file[file.size() - kPcxPaletteTrailerBytes] != kPaletteMarker)
        return {PcxStatus::NoPalette, nullptr};
    const auto coded = file.subspan(kPcxHeaderBytes);
    if (uint64_t{h.bytesPerLine} * uint64_t(h.height) > mostDecodedFrom(coded.size())) return {PcxStatus::Overrun, nullptr};
    auto bitmap = gdi::createPictureBitmap(static_cast<int32_t>(h.bytesPerLine), h.height, 8);
    if (!bitmap) return {PcxStatus::Unsupported, nullptr};
    const uint8_t* palette = file.data() + file.size() - (kPcxPaletteTrailerBytes - 1);
    for (size_t i = 0; i < 256; ++i)
        bitmap->colorTable()[i] = gdi::RgbQuad{palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0};
    if (!decodeIndexedRows(coded, h.bytesPerLine, *bitmap)) return {PcxStatus::Overrun, nullptr};
    return {PcxStatus::Decoded, bitmap};
}

// The coded data holds each scan line as its red, green and blue planes of `bytes per line`
// bytes (even, so one more than an odd width); the buffer is sized from those lines.
PcxResult decodeTrueColor(std::span<const uint8_t> file, const PcxHeader& h) {
    if (h.bytesPerLine < static_cast<uint32_t>(h.width)) return {PcxStatus::Unsupported, nullptr};
    const auto coded = file.subspan(kPcxHeaderBytes);
    const uint64_t lineBytes = 3 * uint64_t{h.bytesPerLine};
    if (lineBytes * uint64_t(h.height) > mostDecodedFrom(coded.size())) return {PcxStatus::Truncated, nullptr};
    auto bitmap = gdi::createPictureBitmap(h.width, h.height, 32);
    if (!bitmap) return {PcxStatus::Unsupported, nullptr};
    std::vector<uint8_t> line(lineBytes);
    RunStream stream(coded);
    const uint8_t* red = line.data();
    const uint8_t* green = red + h.bytesPerLine;
    const uint8_t* blue = green + h.bytesPerLine;
    for (int32_t y = 0; y < h.height; ++y) {
        const size_t got = stream.fill(line.data(), line.size());
        std::fill(line.begin() + static_cast<std::ptrdiff_t>(got), line.end(), uint8_t{0});
        uint8_t* out = bitmap->row(y);
        for (int32_t x = 0; x < h.width; ++x, out += 4) out[0] = blue[x], out[1] = green[x], out[2] = red[x], out[3] = 0;
    }
    if (!stream.exhausted()) return {PcxStatus::Overrun, nullptr};
    return {PcxStatus::Decoded, bitmap};
}

}  // namespace

PcxResult decodePcx(std::span<const uint8_t> file) {
    if (file.size() < kPcxHeaderBytes) return {};
    const PcxHeader h = headerOf(file);
    if (h.bitsPerPixel != 8 || (h.planes != 1 && h.planes != 3)) return {};
    if (h.width <= 0 || h.height <= 0 || h.bytesPerLine == 0) return {};
    return h.planes == 1 ? decode256(file, h) : decodeTrueColor(file, h);
}

}  // namespace zorbel::tools
