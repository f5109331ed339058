#pragma once
// Icon groups inside executables: the group resource (type 14) is an icon file's header
// followed by 14-byte entries, each naming the icon resource (type 3) that holds its image.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "imaging/icon_format.hpp"

namespace zorbel::imaging {

inline constexpr size_t kGroupEntryBytes = 14;

struct IconGroupEntry {
    IconDirEntry entry;  // bytesInRes as the group gives it; imageOffset 0
    uint16_t resourceNumber = 0;
};

struct IconGroup {
    IconHeader header;
    std::vector<IconGroupEntry> entries;
};

// Nullopt when the group is shorter than its header or than the entries the header counts.
// A count below 1 gives the header and no entries.
std::optional<IconGroup> parseIconGroup(std::span<const uint8_t> bytes);

}  // namespace zorbel::imaging
