#include "tools/pcx_decoder.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/gdi/decoded_image.hpp"

namespace zorbel::tools {

namespace {

constexpr uint8_t kRunMarker = 0xC0;
constexpr uint8_t kPaletteMarker = 12;
// Decoded 24-bit data may run this many bytes past the last scan line.
constexpr size_t kSpareBytes = 1;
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

// Where the escape bytes (0xC0 and above) of a 64-byte window start a run, for a window that
// starts at a byte that is not a run's value. In a series of consecutive escape bytes the
// first starts a run, the second is its value, the third starts the next run and so on: the
// run starts are the bits of each series at an even distance from the series' first bit.
uint64_t runStarts(const uint8_t* window) {
    uint64_t escapes = 0;
#if defined(__SSE2__)
    const __m128i marker = _mm_set1_epi8(static_cast<char>(kRunMarker));
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16 * i));
        const __m128i isEscape = _mm_cmpeq_epi8(_mm_and_si128(bytes, marker), marker);
        escapes |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(isEscape))} << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) escapes |= uint64_t{window[i] >= kRunMarker} << i;
#endif
    constexpr uint64_t kEvenBits = 0x5555555555555555ull;
    const uint64_t seriesStarts = escapes & ~(escapes << 1);
    // Adding a series' first bit clears the series (the carry runs through it): what is left
    // of `escapes` are the series that start at an odd bit.
    const uint64_t evenSeries = escapes & ~(escapes + (seriesStarts & kEvenBits));
    const uint64_t oddSeries = escapes & ~evenSeries;
    return (evenSeries & kEvenBits) | (oddSeries & ~kEvenBits);
}

// Decodes the coded bytes of the 24-bit layout, which run on from one scan line to the next
// (a run may end in the next line). Busy pictures mix literal bytes and escaped single bytes
// at random; they are taken a 64-byte window at a time, so that finding the runs costs no
// branch per byte.
class RunDecoder {
public:
    // Output past the asked size that decode() may write: a window of runs, and a copy's tail.
    static constexpr size_t kSlack = 32 * 63 + 64;

    explicit RunDecoder(CodedInput& in) : in_(in) {}

    // Decodes into out until at least `want` bytes are there or the data ends; returns how
    // many were written (up to want + kSlack).
    size_t decode(uint8_t* out, size_t want) {
        uint8_t* o = out;
        uint8_t* const target = out + want;
        while (o < target && in_.ready()) {
            const uint8_t* p = in_.p();
            const uint8_t* end = in_.end();
            while (o < target && end - p >= 64 + 16) p = window(p, o);
            while (o < target && p < end) {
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
                std::memset(o, *p++, byte & 0x3F);
                o += byte & 0x3F;
            }
            in_.p() = p;
        }
        return static_cast<size_t>(o - out);
    }

    bool exhausted() { return !in_.ready(); }

private:
    // Decodes the window at p (with at least 16 more bytes behind it) and returns where the
    // next window starts: after the value of a run that starts at the window's last byte.
    static const uint8_t* window(const uint8_t* p, uint8_t*& o) {
        uint64_t starts = runStarts(p);
        size_t at = 0;
        while (starts != 0) {
            const auto run = static_cast<size_t>(__builtin_ctzll(starts));
            starts &= starts - 1;
            copyLiterals(p + at, run - at, o);
            const size_t count = p[run] & 0x3F;
            const uint8_t value = p[run + 1];
            if (count == 1) {
                *o++ = value;
            } else {
                std::memset(o, value, count);
                o += count;
            }
            at = run + 2;
        }
        if (at < 64) copyLiterals(p + at, 64 - at, o);
        return p + std::max<size_t>(at, 64);
    }

    // Copies in 16-byte steps: reads and writes may pass the end by up to 15 bytes.
    static void copyLiterals(const uint8_t* from, size_t count, uint8_t*& o) {
        for (size_t i = 0; i < count; i += 16) std::memcpy(o + i, from + i, 16);
        o += count;
    }

    CodedInput& in_;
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
// bytes (even, so one more than an odd width); the buffer is sized from those lines, a few
// at a time. Data that ends early leaves the rest black; data beyond the last line and its
// spare byte is an overrun.
PcxResult decodeTrueColor(CodedInput& in, uint64_t codedBytes, const PcxHeader& h) {
    if (h.bytesPerLine < static_cast<uint32_t>(h.width)) return {PcxStatus::Unsupported, nullptr};
    const size_t lineBytes = 3 * size_t{h.bytesPerLine};
    if (uint64_t{lineBytes} * uint64_t(h.height) > mostDecodedFrom(codedBytes)) return {PcxStatus::Truncated, nullptr};
    auto bitmap = gdi::createPictureBitmap(h.width, h.height, 32);
    if (!bitmap) return {PcxStatus::Unsupported, nullptr};
    const size_t linesPerChunk = std::max<size_t>(1, (size_t{64} << 10) / lineBytes);
    std::vector<uint8_t> chunk(linesPerChunk * lineBytes + RunDecoder::kSlack);
    RunDecoder decoder(in);
    size_t have = 0;  // decoded bytes at the chunk's start
    for (int32_t y = 0; y < h.height;) {
        const size_t lines = std::min<size_t>(linesPerChunk, static_cast<size_t>(h.height - y));
        if (have < lines * lineBytes) have += decoder.decode(chunk.data() + have, lines * lineBytes - have);
        size_t complete = std::min(have / lineBytes, lines);
        if (complete == 0) {  // the data ended inside this line
            std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(have), chunk.begin() + static_cast<std::ptrdiff_t>(lineBytes), 0);
            have = lineBytes, complete = 1;
        }
        for (size_t i = 0; i < complete; ++i, ++y) {
            const uint8_t* red = chunk.data() + i * lineBytes;
            interleave(red, red + h.bytesPerLine, red + 2 * h.bytesPerLine, h.width, bitmap->row(y));
        }
        have -= complete * lineBytes;
        std::memmove(chunk.data(), chunk.data() + complete * lineBytes, have);
        if (have == 0 && decoder.exhausted()) break;  // the rest stays black
    }
    // The decoding buffer keeps one spare byte behind the last line: a single decoded byte
    // more is taken, anything beyond it overruns.
    if (have <= kSpareBytes && !decoder.exhausted()) have += decoder.decode(chunk.data() + have, kSpareBytes + 1 - have);
    if (have > kSpareBytes || !decoder.exhausted()) return {PcxStatus::Overrun, nullptr};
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
