/*
 * Holds playlist entries in a vector and maps the class's 1-based positions to vector offsets. at
 * and take raise subscript out of range for positions outside 1..count, while insert never raises.
 */
#include "jukebox/playlist_entries.hpp"

#include "frame/error.hpp"

namespace zorbel::jukebox {

size_t PlaylistEntries::offsetOf(int32_t index) const {
    if (index < 1 || index > count()) throw Error::runtime(err::kSubscriptOutOfRange);
    return static_cast<size_t>(index - 1);
}

const PlaylistEntryText& PlaylistEntries::at(int32_t index) const { return entries_[offsetOf(index)]; }

std::vector<std::string> PlaylistEntries::texts() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const PlaylistEntryText& e : entries_) out.push_back(e.text);
    return out;
}

void PlaylistEntries::insert(PlaylistEntryText entry, int32_t index) {
    // With 3 entries, index 2 goes in at offset 1 and becomes entry 2. A negative index puts the
    // entry first.
    if (index < 0) index = 1;
    if (index == 0 || index > count()) {
        entries_.push_back(std::move(entry));
        return;
    }
    entries_.insert(entries_.begin() + (index - 1), std::move(entry));
}

PlaylistEntryText PlaylistEntries::take(int32_t index) {
    const size_t offset = offsetOf(index);
    PlaylistEntryText entry = std::move(entries_[offset]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(offset));
    return entry;
}

}  // namespace zorbel::jukebox
