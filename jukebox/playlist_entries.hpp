#pragma once
// The entry list of a playlist: each entry's text as it was read or added, with the folder its
// relative paths resolve against (the folder of the playlist file it came from; empty for an
// entry that came from no file, whose relative paths resolve against the working folder).
// Positions are 1-based; a position outside the list raises subscript out of range (9).

#include <cstdint>
#include <string>
#include <vector>

namespace zorbel::jukebox {

struct PlaylistEntryText {
    std::string text;
    std::string folder;
};

class PlaylistEntries {
public:
    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    const PlaylistEntryText& at(int32_t index) const;
    const std::vector<PlaylistEntryText>& all() const { return entries_; }
    std::vector<std::string> texts() const;

    void append(PlaylistEntryText entry) { entries_.push_back(std::move(entry)); }
    // Places the entry so that it becomes entry `index`: a negative index counts as 1, and 0
    // or an index past the end appends.
    void insert(PlaylistEntryText entry, int32_t index);
    PlaylistEntryText take(int32_t index);

private:
    size_t offsetOf(int32_t index) const;
    std::vector<PlaylistEntryText> entries_;
};

}  // namespace zorbel::jukebox
