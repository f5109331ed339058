#pragma once
// Stores many song files in the song database at the cost of a few commits instead of one per
// song: the songs go in batches, each one transaction that reaches the disk at its commit. A
// song counts as stored only once its batch is committed, so whatever a caller reports from
// the commit notices is in the file even if the process dies right after.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "jukebox/media_library.hpp"

namespace zorbel::jukebox {

// A batch is committed when it holds this many songs or has been open this long.
struct BatchLimits {
    size_t songs = 500;
    std::chrono::milliseconds time{100};
};

// Called after each commit with the files whose rows it made durable and the number of files
// looked at so far.
using CommitNotice = std::function<void(const std::vector<std::string>& stored, size_t scanned)>;

// Stores each file as Playlist.SaveSongToDB does (a file that has a row is skipped unless
// updateEntry) on a connected library, and returns the number of songs stored. An error ends
// the scan: the open batch is abandoned, and the error raised.
size_t scanSongs(MediaLibrary& library, const std::vector<std::string>& files, bool updateEntry,
                 const CommitNotice& notice, BatchLimits limits = {});

}  // namespace zorbel::jukebox
