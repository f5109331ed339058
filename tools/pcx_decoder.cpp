#include "tools/pcx_decoder.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/gdi/decoded_image.hpp"

namespace zorbel::tools {

namespace {

constexpr uint8_t kRunMarker = 0xC0;
constexpr uint8_t kPaletteMarker = 12;
// Files are decoded as they are read, a block at a time, so that a large picture needs no
// second copy of its coded bytes in memory.
constexpr size_t kReadBlockBytes = size_t{1} << 20;

struct PcxHeader {
    uint8_t bitsPerPixel = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t planes = 0;
    uint32_t bytesPerLine = 0;
};

int16_t i16At(const uint8_t* b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

PcxHeader headerOf(const uint8_t* file) {
    PcxHeader h;
    h.bitsPerPixel = file[3];
    h.width = int32_t{i16At(file, 8)} - i16At(file, 4) + 1;
    h.height = int32_t{i16At(file, 10)} - i16At(file, 6) + 1;
    h.planes = file[65];
    h.bytesPerLine = static_cast<uint16_t>(i16At(file, 66));
    return h;
}

// The most bytes `codedBytes` bytes of coded data can expand to.
uint64_t mostDecodedFrom(uint64_t codedBytes) { return (codedBytes / 2 + 1) * 63; }

// The coded bytes behind the header, from memory or read from a file block by block.
class CodedInput {
public:
    using Refill = std::function<size_t(uint8_t* into, size_t most)>;
    explicit CodedInput(std::span<const uint8_t> all) : p_(all.data()), end_(all.data() + all.size()) {}
    explicit CodedInput(Refill refill) : refill_(std::move(refill)), block_(kReadBlockBytes) {}

    // True when at least one byte is available at p().
    bool ready() { return p_ != end_ || refill(); }
    const uint8_t*& p() { return p_; }
    const uint8_t* end() const { return end_; }

private:
    bool refill() {
        if (!refill_) return false;
        const size_t got = refill_(block_.data(), block_.size());
        p_ = block_.data(), end_ = block_.data() + got;
        return got > 0;
    }

    const uint8_t* p_ = nullptr;
    const uint8_t* end_ = nullptr;
    Refill refill_;
    std::vector<uint8_t> block_;
};

// Decodes coded bytes that run on from one scan line to the next: a run may end in the next
// line.
class RunStream {
public:
    explicit RunStream(CodedInput& in) : in_(in) {}

    // Fills out[0, n); returns how many bytes the data gave.
    size_t fill(uint8_t* out, size_t n) {
        uint8_t* o = out;
        uint8_t* const oend = out + n;
        const size_t first = std::min<size_t>(pending_, n);
        std::memset(o, value_, first);
        o += first, pending_ -= static_cast<uint32_t>(first);
        while (o < oend && in_.ready()) {
            // One pass over the block in hand; literal bytes are copied as they are scanned.
            const uint8_t* p = in_.p();
            const uint8_t* end = in_.end();
            // While a run's value byte is surely in the block, a literal and a run of one are
            // taken without a branch on which they are: busy pictures mix them at random.
            while (o < oend && end - p >= 2) {
                const uint32_t byte = p[0];
                const uint32_t run = byte >= kRunMarker ? 1u : 0u;
                const uint32_t mask = 0u - run;  // all ones for a run
                const uint32_t count = ((byte & 0x3Fu) & mask) | (1u & ~mask);
                const auto value = static_cast<uint8_t>((p[1] & mask) | (byte & ~mask));
                p += 1 + run;
                if (count <= 1) {
                    *o = value;  // o < oend: in place even for a run of none, which keeps o
                    o += count;
                    continue;
                }
                const size_t take = std::min<size_t>(count, static_cast<size_t>(oend - o));
                std::memset(o, value, take);
                o += take;
                pending_ = count - static_cast<uint32_t>(take), value_ = value;
            }
            while (o < oend && p < end) {
                const uint8_t byte = *p++;
                if (byte < kRunMarker) {
                    *o++ = byte;
                    continue;
                }
                if (p == end) {
                    in_.p() = p;
                    if (!in_.ready()) return static_cast<size_t>(o - out);
                    p = in_.p(), end = in_.end();
                }
                const uint8_t value = *p++;
                const uint32_t count = byte & 0x3F;
                const size_t take = std::min<size_t>(count, static_cast<size_t>(oend - o));
                if (take <= 4) {  // most runs in busy pictures are single escaped bytes
                    for (size_t i = 0; i < take; ++i) o[i] = value;
                } else {
                    std::memset(o, value, take);
                }
                o += take;
                pending_ = count - static_cast<uint32_t>(take), value_ = value;
            }
            in_.p() = p;
        }
        return static_cast<size_t>(o - out);
    }
    bool exhausted() { return pending_ == 0 && !in_.ready(); }

private:
    CodedInput& in_;
    uint32_t pending_ = 0;
    uint8_t value_ = 0;
};

// Each row takes exactly `lineBytes` bytes: a run that would pass the line's end is cut
// there and the rest of it dropped. Reading past the data is an overrun.
bool decodeIndexedRows(CodedInput& in, uint32_t lineBytes, gdi::Bitmap& bitmap) {
    for (int32_t y = 0; y < bitmap.height(); ++y) {
        uint8_t* row = bitmap.row(y);
        uint32_t column = 0;
        while (column < lineBytes) {
            if (!in.ready()) return false;
            const uint8_t byte = *in.p()++;
            if (byte < kRunMarker) {
                row[column++] = byte;
                continue;
            }
            if (!in.ready()) return false;
            const uint32_t count = std::min<uint32_t>(byte & 0x3F, lineBytes - column);
            std::memset(row + column, *in.p()++, count);
            column += count;
        }
    }
    return true;
}

// `trailer` holds the last 769 bytes of the file (fewer for a shorter file).
PcxResult decode256(CodedInput& in, uint64_t codedBytes, std::span<const uint8_t> trailer, const PcxHeader& h) {
    if (trailer.size() < kPcxPaletteTrailerBytes || trailer[0] != kPaletteMarker) return {PcxStatus::NoPalette, nullptr};
    if (uint64_t{h.bytesPerLine} * uint64_t(h.height) > mostDecodedFrom(codedBytes)) return {PcxStatus::Overrun, nullptr};
    auto bitmap = gdi::createPictureBitmap(static_cast<int32_t>(h.bytesPerLine), h.height, 8);
    if (!bitmap) return {PcxStatus::Unsupported, nullptr};
    const uint8_t* palette = trailer.data() + 1;
    for (size_t i = 0; i < 256; ++i)
        bitmap->colorTable()[i] = gdi::RgbQuad{palette[3 * i + 2], palette[3 * i + 1], palette[3 * i], 0};
    if (!decodeIndexedRows(in, h.bytesPerLine, *bitmap)) return {PcxStatus::Overrun, nullptr};
    return {PcxStatus::Decoded, bitmap};
}

void interleave(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t pixel = uint32_t{blue[x]} | (uint32_t{green[x]} << 8) | (uint32_t{red[x]} << 16);
        std::memcpy(out + 4 * static_cast<size_t>(x), &pixel, 4);
    }
}

// The coded data holds each scan line as its red, green and blue planes of `bytes per line`
// bytes (even, so one more than an odd width); the buffer is sized from those lines.
PcxResult decodeTrueColor(CodedInput& in, uint64_t codedBytes, const PcxHeader& h) {
    if (h.bytesPerLine < static_cast<uint32_t>(h.width)) return {PcxStatus::Unsupported, nullptr};
    const uint64_t lineBytes = 3 * uint64_t{h.bytesPerLine};
    if (lineBytes * uint64_t(h.height) > mostDecodedFrom(codedBytes)) return {PcxStatus::Truncated, nullptr};
    auto bitmap = gdi::createPictureBitmap(h.width, h.height, 32);
    if (!bitmap) return {PcxStatus::Unsupported, nullptr};
    std::vector<uint8_t> line(lineBytes);
    RunStream stream(in);
    const uint8_t* red = line.data();
    for (int32_t y = 0; y < h.height; ++y) {
        const size_t got = stream.fill(line.data(), line.size());
        std::fill(line.begin() + static_cast<std::ptrdiff_t>(got), line.end(), uint8_t{0});
        interleave(red, red + h.bytesPerLine, red + 2 * h.bytesPerLine, h.width, bitmap->row(y));
    }
    if (!stream.exhausted()) return {PcxStatus::Overrun, nullptr};
    return {PcxStatus::Decoded, bitmap};
}

// Nullopt for a header this decoder does not take.
std::optional<PcxHeader> supportedHeader(const uint8_t* bytes) {
    const PcxHeader h = headerOf(bytes);
    if (h.bitsPerPixel != 8 || (h.planes != 1 && h.planes != 3)) return std::nullopt;
    if (h.width <= 0 || h.height <= 0 || h.bytesPerLine == 0) return std::nullopt;
    return h;
}

}  // namespace

PcxResult decodePcx(std::span<const uint8_t> file) {
    if (file.size() < kPcxHeaderBytes) return {};
    std::optional<PcxHeader> h = supportedHeader(file.data());
    if (!h) return {};
    CodedInput in(file.subspan(kPcxHeaderBytes));
    const uint64_t codedBytes = file.size() - kPcxHeaderBytes;
    if (h->planes == 3) return decodeTrueColor(in, codedBytes, *h);
    const size_t trailer = std::min(file.size(), kPcxPaletteTrailerBytes);
    return decode256(in, codedBytes, file.last(trailer), *h);
}

PcxResult readPcxFile(const std::filesystem::path& path, bool& readFailed) {
    readFailed = false;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
    uint8_t header[kPcxHeaderBytes];
    if (size < 0 || !file.seekg(0)) return readFailed = true, PcxResult{};
    if (size < static_cast<std::streamoff>(kPcxHeaderBytes)) return {};
    if (!file.read(reinterpret_cast<char*>(header), kPcxHeaderBytes)) return readFailed = true, PcxResult{};
    std::optional<PcxHeader> h = supportedHeader(header);
    if (!h) return {};
    const uint64_t codedBytes = static_cast<uint64_t>(size) - kPcxHeaderBytes;
    std::vector<uint8_t> trailer;
    if (h->planes == 1 && static_cast<uint64_t>(size) >= kPcxPaletteTrailerBytes) {
        trailer.resize(kPcxPaletteTrailerBytes);
        file.seekg(size - static_cast<std::streamoff>(kPcxPaletteTrailerBytes));
        if (!file.read(reinterpret_cast<char*>(trailer.data()), static_cast<std::streamsize>(trailer.size())))
            return readFailed = true, PcxResult{};
        file.seekg(static_cast<std::streamoff>(kPcxHeaderBytes));
    }
    CodedInput in([&file](uint8_t* into, size_t most) {
        file.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(most));
        return static_cast<size_t>(file.gcount());
    });
    if (h->planes == 3) return decodeTrueColor(in, codedBytes, *h);
    return decode256(in, codedBytes, trailer, *h);
}

}  // namespace zorbel::tools
