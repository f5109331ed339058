/*
 * Turns the bytes of an icon group resource into its header and entries, each carrying the number
 * of the icon resource that holds its image.
 */
#include "imaging/icon_group.hpp"

namespace zorbel::imaging {

std::optional<IconGroup> parseIconGroup(std::span<const uint8_t> bytes) {
    if (bytes.size() < kIconHeaderBytes) return std::nullopt;
    // Reads a little-endian 16-bit value at byte `at`.
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); };
    IconGroup group;
    group.header = IconHeader{static_cast<int16_t>(u16(0)), static_cast<int16_t>(u16(2)), static_cast<int16_t>(u16(4))};
    // A count of zero or a negative count returns the header alone, with no bounds check on the
    // entries.
    if (group.header.count < 1) return group;
    const size_t count = static_cast<size_t>(group.header.count);
    if (bytes.size() < kIconHeaderBytes + count * kGroupEntryBytes) return std::nullopt;
    group.entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + kIconHeaderBytes + i * kGroupEntryBytes;
        // A group entry repeats the first 12 bytes of a directory entry. Copying them into a
        // zeroed 16-byte buffer makes loadEntry read imageOffset as 0.
        uint8_t stored[kIconEntryBytes] = {};
        std::copy(p, p + 12, stored);
        // Bytes 12 and 13 of a group entry are the little-endian resource number.
        group.entries.push_back({loadEntry(stored), static_cast<uint16_t>(p[12] | (p[13] << 8))});
    }
    return group;
}

}  // namespace zorbel::imaging
