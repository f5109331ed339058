#pragma once
// The icon file: a six-byte header, a directory of sixteen-byte entries and the bytes of
// each image where its entry's offset says. An image is a DIB (bitmap information header,
// colour table, colour rows, 1-bit mask rows, all bottom-up) or, in newer files, PNG data,
// which is kept as it is.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zorbel::imaging {

inline constexpr size_t kIconHeaderBytes = 6;
inline constexpr size_t kIconEntryBytes = 16;
inline constexpr size_t kBitmapInfoBytes = 40;

struct IconHeader {
    int16_t reserved = 0;
    int16_t type = 0;
    int16_t count = 0;
};

struct IconDirEntry {
    uint8_t width = 0;
    uint8_t height = 0;
    uint8_t colorCount = 0;
    uint8_t reserved = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t bytesInRes = 0;
    uint32_t imageOffset = 0;
    bool operator==(const IconDirEntry&) const = default;
};

using IconImage = std::vector<uint8_t>;

struct IconFileData {
    IconHeader header;
    std::vector<IconDirEntry> entries;
    std::vector<IconImage> images;
};

// Bytes of a bitmap row of `bits` bits padded to whole 32-bit words.
constexpr uint64_t rowBytes(uint64_t bits) { return (bits + 31) / 32 * 4; }

enum class IconReadStatus {
    Read,
    NotAnIcon,         // header is not an icon header (the header words are still filled in)
    DirectoryCorrupt,  // the directory runs past the end of the file
    ImagesCorrupt,     // an image runs past the end of the file
};

// Reads an icon file's bytes. Sizes and offsets are checked against the file before any
// image buffer is made.
IconReadStatus readIconFile(std::span<const uint8_t> file, IconFileData& out);

// The quick plausibility check of an icon file's header and directory: `start` holds the
// file's first bytes (at least the directory), `fileSize` the size of the whole file.
bool looksLikeIconFile(std::span<const uint8_t> start, uint64_t fileSize);

// The file bytes of an icon. Images go where their entries' offsets put them when those
// offsets lay them out one after another past the directory without overlapping (gaps are
// zero-filled), so a loaded file is written back byte for byte; otherwise the offsets are
// recomputed, back to back in directory order, and stored in `data`.
std::string writeIconFile(IconFileData& data);

// A 16-byte entry in its stored form and back.
void storeEntry(const IconDirEntry& entry, uint8_t* out);
IconDirEntry loadEntry(const uint8_t* in);

// True when the image bytes start with the PNG signature.
bool isPngImage(std::span<const uint8_t> image);

}  // namespace zorbel::imaging
