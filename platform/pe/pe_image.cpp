/*
 * Parses just enough of a PE file to find its resources. readPeImage checks the "MZ" signature,
 * follows the offset stored at 0x3C to the "PE" signature and COFF header, then reads the resource
 * data directory of the optional header and the section table into a PeImage. sectionOf, bytesFrom
 * and bytesAt then map a relative virtual address onto file bytes through the sections' raw data.
 * The two-argument readPeImage lets a caller pass only the file's first bytes, while section sizes
 * are still clipped against the real file size.
 */
#include "platform/pe/pe_image.hpp"

#include "platform/pe/span_reader.hpp"

namespace zorbel::pe {

namespace {

constexpr uint16_t kOptionalMagic32 = 0x10B;
constexpr uint16_t kOptionalMagic64 = 0x20B;
constexpr size_t kCoffHeaderBytes = 20;
constexpr size_t kSectionHeaderBytes = 40;
constexpr uint32_t kResourceDirectoryIndex = 2;

// Where the data directories of each optional header kind start, and their count field.
struct OptionalLayout {
    size_t countField;
    size_t directories;
};

// The 64-bit header's fields before the data directories are 16 bytes longer, so both offsets move
// from 92/96 to 108/112; any other magic is no PE image this code reads.
std::optional<OptionalLayout> layoutOf(uint16_t magic) {
    if (magic == kOptionalMagic32) return OptionalLayout{92, 96};
    if (magic == kOptionalMagic64) return OptionalLayout{108, 112};
    return std::nullopt;
}

bool readResourceDirectory(std::span<const uint8_t> file, size_t optional, uint16_t optionalSize, PeImage& image) {
    std::optional<OptionalLayout> layout = layoutOf(readU16(file, optional).value_or(0));
    if (!layout) return false;
    image.is64Bit = readU16(file, optional).value_or(0) == kOptionalMagic64;
    auto count = readU32(file, optional + layout->countField);
    if (!count || optionalSize < layout->directories) return false;
    // Each data directory entry is 8 bytes (RVA, size), so for a 32-bit header the resource entry
    // at index 2 starts at 96 + 16 = 112.
    size_t entryField = layout->directories + 8 * kResourceDirectoryIndex;
    // Fewer than three directories, or a header too short to hold the third entry, is a valid
    // image without resources, so the zero resourceRva is kept.
    if (*count <= kResourceDirectoryIndex || entryField + 8 > optionalSize) return true;  // no resources
    image.resourceRva = readU32(file, optional + entryField).value_or(0);
    image.resourceSize = readU32(file, optional + entryField + 4).value_or(0);
    return true;
}

bool readSections(std::span<const uint8_t> file, uint64_t fileSize, size_t table, uint16_t count, PeImage& image) {
    // Computed in 64 bits so that 65535 sections of 40 bytes cannot wrap; once headersEnd fits
    // inside the span, every readU32 in the loop below is in bounds and may be dereferenced.
    const uint64_t headersEnd = table + uint64_t{count} * kSectionHeaderBytes;
    if (headersEnd > file.size()) return false;
    image.sections.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = table + i * kSectionHeaderBytes;
        Section s;
        s.virtualSize = *readU32(file, at + 8);
        s.virtualAddress = *readU32(file, at + 12);
        s.rawSize = *readU32(file, at + 16);
        s.rawOffset = *readU32(file, at + 20);
        // Section data that starts inside the headers or the section table is refused; a section
        // with no raw data may point anywhere.
        if (s.rawSize != 0 && s.rawOffset < headersEnd) return false;
        // Clipped to fileSize rather than to the span, so it also holds when only the first bytes
        // were passed: with fileSize 1000, rawOffset 900 and rawSize 400, rawSize becomes 100; an
        // offset at or past the end gives 0.
        if (s.rawOffset >= fileSize) s.rawSize = 0;
        else if (s.rawSize > fileSize - s.rawOffset) s.rawSize = static_cast<uint32_t>(fileSize - s.rawOffset);
        image.sections.push_back(s);
    }
    return true;
}

}  // namespace

std::optional<PeImage> readPeImage(std::span<const uint8_t> file) { return readPeImage(file, file.size()); }

std::optional<PeImage> readPeImage(std::span<const uint8_t> file, uint64_t fileSize) {
    // At least 0x40 bytes guarantees that the offset field at 0x3C can be read, so it is
    // dereferenced without a check.
    if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z') return std::nullopt;
    const uint64_t pe = *readU32(file, 0x3C);
    // pe is 64-bit, so an offset near 4 GiB cannot wrap the sum; the check puts the signature and
    // the whole COFF header inside the span.
    if (pe + 4 + kCoffHeaderBytes > file.size()) return std::nullopt;
    if (file[pe] != 'P' || file[pe + 1] != 'E' || file[pe + 2] != 0 || file[pe + 3] != 0) return std::nullopt;
    const size_t coff = static_cast<size_t>(pe) + 4;
    // In the COFF header the section count is at offset 2 and the optional header size at offset
    // 16.
    const uint16_t sectionCount = *readU16(file, coff + 2);
    const uint16_t optionalSize = *readU16(file, coff + 16);
    const size_t optional = coff + kCoffHeaderBytes;
    if (optional + optionalSize > file.size()) return std::nullopt;
    PeImage image;
    if (!readResourceDirectory(file, optional, optionalSize, image)) return std::nullopt;
    if (!readSections(file, fileSize, optional + optionalSize, sectionCount, image)) return std::nullopt;
    return image;
}

const Section* PeImage::sectionOf(uint32_t rva) const {
    for (const Section& s : sections)
        if (rva >= s.virtualAddress && rva - s.virtualAddress < s.rawSize) return &s;
    return nullptr;
}

std::optional<std::span<const uint8_t>> PeImage::bytesFrom(std::span<const uint8_t> file, uint32_t rva) const {
    const Section* s = sectionOf(rva);
    if (!s) return std::nullopt;
    const uint32_t skip = rva - s->virtualAddress;
    // sectionOf guarantees skip < rawSize, so the length is at least 1.
    return file.subspan(s->rawOffset + skip, s->rawSize - skip);
}

std::optional<std::span<const uint8_t>> PeImage::bytesAt(std::span<const uint8_t> file, uint32_t rva,
                                                         uint32_t length) const {
    auto rest = bytesFrom(file, rva);
    // For example, with 100 bytes left in the section after rva, asking for 120 gives nullopt
    // rather than a shorter span.
    if (!rest || rest->size() < length) return std::nullopt;
    return rest->first(length);
}

}  // namespace zorbel::pe
