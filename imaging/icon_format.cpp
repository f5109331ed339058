/*
 * Reads, checks and writes the bytes of icon files, using little-endian 16- and 32-bit fields.
 * readIconFile checks the header, loads each directory entry and copies each image after checking
 * its bounds. looksLikeIconFile applies a looser check to the leading bytes only. writeIconFile
 * keeps the stored offsets when they lay the images out without overlap after the directory, and
 * recomputes them otherwise.
 */
#include "imaging/icon_format.hpp"

#include <algorithm>
#include <numeric>

namespace zorbel::imaging {

namespace {

// Little-endian: the first byte is the low byte.
uint16_t u16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void put16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); }
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

IconHeader loadHeader(const uint8_t* p) {
    return IconHeader{static_cast<int16_t>(u16At(p)), static_cast<int16_t>(u16At(p + 2)),
                      static_cast<int16_t>(u16At(p + 4))};
}

// Offset just past the directory; for example, 3 entries give 6 + 3*16 = 54.
uint64_t directoryEnd(size_t count) { return kIconHeaderBytes + uint64_t{count} * kIconEntryBytes; }

// True when the stored offsets place the images one after another past the directory.
bool offsetsAreUsable(const IconFileData& data) {
    // Indices are sorted by offset, so entries listed in any order can pass as long as their
    // images do not overlap.
    std::vector<size_t> order(data.entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return data.entries[a].imageOffset < data.entries[b].imageOffset; });
    uint64_t next = directoryEnd(data.entries.size());
    for (size_t i : order) {
        const IconDirEntry& e = data.entries[i];
        // Example: two entries with the directory ending at 38, where entry A is at 38 with 100
        // bytes. An entry B at 138 passes, while B at 130 overlaps A and fails. Zero-size images
        // never push `next` forward.
        if (e.imageOffset < next) return false;
        next = uint64_t{e.imageOffset} + e.bytesInRes;
    }
    return true;
}

void placeBackToBack(IconFileData& data) {
    uint64_t next = directoryEnd(data.entries.size());
    for (IconDirEntry& e : data.entries) {
        // Offsets follow directory order, with the first at directoryEnd; they are truncated to 32
        // bits.
        e.imageOffset = static_cast<uint32_t>(next);
        next += e.bytesInRes;
    }
}

}  // namespace

void storeEntry(const IconDirEntry& e, uint8_t* out) {
    // Layout: bytes 0 to 3 are single bytes, planes is at 4, bitCount at 6, the size at 8 and the
    // offset at 12.
    out[0] = e.width, out[1] = e.height, out[2] = e.colorCount, out[3] = e.reserved;
    put16(out + 4, e.planes);
    put16(out + 6, e.bitCount);
    put32(out + 8, e.bytesInRes);
    put32(out + 12, e.imageOffset);
}

IconDirEntry loadEntry(const uint8_t* in) {
    return IconDirEntry{in[0], in[1], in[2], in[3], u16At(in + 4), u16At(in + 6), u32At(in + 8), u32At(in + 12)};
}

bool isPngImage(std::span<const uint8_t> image) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Data shorter than the 8-byte signature never counts as PNG.
    return image.size() >= 8 && std::equal(kSignature, kSignature + 8, image.begin());
}

IconReadStatus readIconFile(std::span<const uint8_t> file, IconFileData& out) {
    // out is reset first, so a failed read leaves no entries or images from an earlier call.
    out = IconFileData{};
    if (file.size() < kIconHeaderBytes) return IconReadStatus::NotAnIcon;
    out.header = loadHeader(file.data());
    // count is signed, so a stored count of 0x8000 or more reads as negative and is rejected here.
    if (out.header.reserved != 0 || out.header.type != 1 || out.header.count < 1) return IconReadStatus::NotAnIcon;
    const size_t count = static_cast<size_t>(out.header.count);
    if (directoryEnd(count) > file.size()) return IconReadStatus::DirectoryCorrupt;
    out.entries.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.entries.push_back(loadEntry(file.data() + kIconHeaderBytes + i * kIconEntryBytes));
    for (const IconDirEntry& e : out.entries)
        if (e.imageOffset > file.size() || e.bytesInRes > file.size() - e.imageOffset)
            return IconReadStatus::ImagesCorrupt;
    out.images.reserve(count);
    for (const IconDirEntry& e : out.entries) {
        auto image = file.subspan(e.imageOffset, e.bytesInRes);
        out.images.emplace_back(image.begin(), image.end());
    }
    return IconReadStatus::Read;
}

bool looksLikeIconFile(std::span<const uint8_t> file, uint64_t fileSize) {
    if (file.size() < kIconHeaderBytes) return false;
    IconHeader header = loadHeader(file.data());
    // Caps count at 256, so a large header count is rejected before the directory is read.
    if (header.reserved != 0 || header.type != 1 || header.count < 1 || header.count > 256) return false;
    for (size_t i = 0; i < static_cast<size_t>(header.count); ++i) {
        const uint64_t at = kIconHeaderBytes + uint64_t{i} * kIconEntryBytes;
        // Entries that run past the supplied leading bytes fail the check, even when the whole
        // file is longer.
        if (at + kIconEntryBytes > file.size()) return false;
        IconDirEntry e = loadEntry(file.data() + at);
        // Entries with a zero width or height are skipped and never cause a rejection.
        if (e.width == 0 || e.height == 0) continue;
        // An entry is rejected only when both its size and its offset exceed 16 and both reach or
        // pass the file size.
        if (e.bytesInRes > 16 && e.imageOffset > 16 && e.bytesInRes >= fileSize && e.imageOffset >= fileSize)
            return false;
    }
    return true;
}

std::string writeIconFile(IconFileData& data) {
    // May rewrite the offsets stored in `data`, which is why it takes a non-const reference.
    if (!offsetsAreUsable(data)) placeBackToBack(data);
    uint64_t total = directoryEnd(data.entries.size());
    // The output ends at the furthest image end or at the directory end, whichever is larger; gaps
    // stay zero.
    for (const IconDirEntry& e : data.entries) total = std::max(total, uint64_t{e.imageOffset} + e.bytesInRes);
    std::string out(static_cast<size_t>(total), '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(out.data());
    put16(bytes, static_cast<uint16_t>(data.header.reserved));
    put16(bytes + 2, static_cast<uint16_t>(data.header.type));
    // The count written is the header's stored count, not entries.size().
    put16(bytes + 4, static_cast<uint16_t>(data.header.count));
    for (size_t i = 0; i < data.entries.size(); ++i) {
        const IconDirEntry& e = data.entries[i];
        storeEntry(e, bytes + kIconHeaderBytes + i * kIconEntryBytes);
        const IconImage& image = data.images[i];
        // Each image is truncated to bytesInRes; a shorter image leaves the rest of its slot zero.
        std::copy_n(image.begin(), std::min<size_t>(image.size(), e.bytesInRes), bytes + e.imageOffset);
    }
    return out;
}

}  // namespace zorbel::imaging
