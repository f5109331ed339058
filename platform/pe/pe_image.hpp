#pragma once
// The parts of a PE executable or library (32-bit or 64-bit) that locating its resources
// needs: the section table and the resource data directory, with the mapping of relative
// virtual addresses onto file offsets. Every read is bounds-checked against the file.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zorbel::pe {

struct Section {
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t rawOffset = 0;
    uint32_t rawSize = 0;  // clipped to the end of the file
};

struct PeImage {
    bool is64Bit = false;
    std::vector<Section> sections;
    uint32_t resourceRva = 0;  // 0: the file has no resources
    uint32_t resourceSize = 0;

    // The section whose raw data holds rva, nullptr when none does.
    const Section* sectionOf(uint32_t rva) const;
    // The file bytes at [rva, rva + length) when they lie inside one section's raw data.
    std::optional<std::span<const uint8_t>> bytesAt(std::span<const uint8_t> file, uint32_t rva,
                                                    uint32_t length) const;
    // The file bytes from rva to the end of its section's raw data.
    std::optional<std::span<const uint8_t>> bytesFrom(std::span<const uint8_t> file, uint32_t rva) const;
};

// Nullopt when the bytes hold no PE image: no "MZ" or "PE" signature, an optional header of
// neither kind, tables past the end of the file, or a section whose raw data overlaps the
// headers.
std::optional<PeImage> readPeImage(std::span<const uint8_t> file);
// The same from the file's first bytes (which must hold every header) and its size.
std::optional<PeImage> readPeImage(std::span<const uint8_t> start, uint64_t fileSize);

}  // namespace zorbel::pe
