/*
 * Stores a list of song files into the library in batches. BatchedScan opens a batch at the first
 * store after each commit. It commits that batch once it holds the song limit or has been open for
 * the time limit. scanSongs commits what remains at the end and abandons the open batch if
 * anything throws, so batches already committed stay.
 */
#include "jukebox/song_scan.hpp"

#include "jukebox/song_store.hpp"

namespace zorbel::jukebox {
namespace {

using Clock = std::chrono::steady_clock;

class BatchedScan {
public:
    BatchedScan(MediaLibrary& library, const CommitNotice& notice, BatchLimits limits)
        : library_(library), notice_(notice), limits_(limits) {}

    void store(const std::string& file, bool updateEntry) {
        if (!library_.inBatch()) {
            library_.beginBatch();
            opened_ = Clock::now();
        }
        // Only files that storeSong reports as stored join the batch, but every file counts as
        // scanned.
        if (storeSong(library_, file, updateEntry)) batch_.push_back(file);
        ++scanned_;
        // A song limit of 0 commits after every store.
        if (batch_.size() >= limits_.songs || Clock::now() - opened_ >= limits_.time) commit();
    }

    void commit() {
        library_.commitBatch();
        stored_ += batch_.size();
        // The notice gets the files of this commit and the number scanned so far.
        if (notice_) notice_(batch_, scanned_);
        batch_.clear();
    }

    size_t stored() const { return stored_; }

private:
    MediaLibrary& library_;
    const CommitNotice& notice_;
    BatchLimits limits_;
    Clock::time_point opened_;
    std::vector<std::string> batch_;
    size_t scanned_ = 0;
    size_t stored_ = 0;
};

}  // namespace

size_t scanSongs(MediaLibrary& library, const std::vector<std::string>& files, bool updateEntry,
                 const CommitNotice& notice, BatchLimits limits) {
    BatchedScan scan(library, notice, limits);
    try {
        for (const std::string& file : files) scan.store(file, updateEntry);
        scan.commit();
    } catch (...) {
        library.abandonBatch();
        throw;
    }
    // Counts only songs in committed batches.
    return scan.stored();
}

}  // namespace zorbel::jukebox
