// The batched scan into the song database: songs count as stored only once their batch is
// committed, and scans killed at random moments leave a sound file holding every song they
// reported.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

#include "jukebox/media_library.hpp"
#include "jukebox/song_scan.hpp"
#include "platform/db/connection.hpp"
#include "platform/db/connection_text.hpp"
#include "tests/support/killed_child.hpp"
#include "tests/support/mp3_fixture.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::jukebox {
namespace {

class Scan : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_DATA_HOME", data.path().c_str(), 1); }
    Ref<MediaLibrary> connected() {
        Ref<MediaLibrary> l(new MediaLibrary());
        EXPECT_TRUE(l->Connect());
        return l;
    }
    // The number of rows another connection sees.
    int32_t rowsSeenByOthers() { return connected()->ListEntries()->Count(); }
    std::string dbFile() const { return (data / "MediaData/MusicDB.mdb").string(); }

    zorbel::testing::TempFolder data, songs;
};

TEST_F(Scan, SongsAreCommittedInBatchesAndReportedAfterTheirCommit) {
    std::vector<std::string> files = zorbel::testing::writeTaggedSongs(songs.path(), 11);
    Ref<MediaLibrary> library = connected();
    MusicEntry present;
    present.MediaType = kMediaTypeSongFile;
    present.MediaLocation = files[2];
    library->Add(present);  // already in the database: skipped, not stored again
    std::vector<size_t> batches, scannedAt, visibleAt;
    auto notice = [&](const std::vector<std::string>& stored, size_t scanned) {
        batches.push_back(stored.size());
        scannedAt.push_back(scanned);
        visibleAt.push_back(static_cast<size_t>(rowsSeenByOthers()));
    };
    size_t stored = scanSongs(*library, files, false, notice, {4, std::chrono::hours(1)});
    EXPECT_EQ(stored, 10u);
    EXPECT_EQ(batches, (std::vector<size_t>{4, 4, 2}));
    EXPECT_EQ(scannedAt, (std::vector<size_t>{5, 9, 11}));
    EXPECT_EQ(visibleAt, (std::vector<size_t>{5, 9, 11}));  // each batch is in the file when reported
    MusicEntry found;
    ASSERT_TRUE(library->GetEntryByFile(files[7], found));
    EXPECT_EQ(found.Title, "Song 7");
    EXPECT_EQ(found.Artist, "Artist 7");
    EXPECT_FALSE(library->inBatch());
}

TEST_F(Scan, ABatchIsCommittedWhenItsTimeIsUp) {
    std::vector<std::string> files = zorbel::testing::writeTaggedSongs(songs.path(), 3);
    Ref<MediaLibrary> library = connected();
    std::vector<size_t> batches;
    auto notice = [&](const std::vector<std::string>& stored, size_t) { batches.push_back(stored.size()); };
    scanSongs(*library, files, false, notice, {500, std::chrono::milliseconds(0)});
    EXPECT_EQ(batches, (std::vector<size_t>{1, 1, 1, 0}));
}

TEST_F(Scan, AnAbandonedBatchLeavesNothing) {
    Ref<MediaLibrary> library = connected();
    library->beginBatch();
    MusicEntry e;
    e.MediaLocation = "/a.mp3";
    library->Add(e);
    EXPECT_EQ(rowsSeenByOthers(), 0);
    library->abandonBatch();
    EXPECT_EQ(library->ListEntries()->Count(), 0);
    library->beginBatch();
    library->Add(e);
    library = Ref<MediaLibrary>();  // ends without a commit
    EXPECT_EQ(rowsSeenByOthers(), 0);
}

// A scan in a child process that writes each song to the pipe once its batch is committed.
[[noreturn]] void scanUntilKilled(int reportFd, const std::vector<std::string>& files) {
    Ref<MediaLibrary> library(new MediaLibrary());
    if (!library->Connect()) _exit(1);
    auto notice = [reportFd](const std::vector<std::string>& stored, size_t) {
        std::string lines;
        for (const std::string& file : stored) lines += file + "\n";
        if (write(reportFd, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) _exit(1);
    };
    scanSongs(*library, files, false, notice);
    _exit(0);
}

TEST_F(Scan, KilledScansKeepEverySongTheyReported) {
    connected();  // creates the file
    std::mt19937 random(std::random_device{}());
    std::vector<std::string> files, reported;
    for (int round = 0; round < 6; ++round) {
        // Each round brings new songs; those of earlier rounds are skipped or stored now.
        std::vector<std::string> more = zorbel::testing::writeTaggedSongs(songs / std::to_string(round), 1500);
        files.insert(files.end(), more.begin(), more.end());
        std::vector<std::string> lines = zorbel::testing::reportsOfKilledChild(
            [&](int reportFd) { scanUntilKilled(reportFd, files); },
            std::chrono::microseconds(1000 + random() % 150000));
        reported.insert(reported.end(), lines.begin(), lines.end());
        auto c = db::Connection::open(db::connectionTextFor(dbFile()));
        EXPECT_EQ(c->integrityCheck(), "ok") << "round " << round;
    }
    Ref<MediaLibrary> library = connected();
    for (const std::string& file : reported) {
        MusicEntry found;
        EXPECT_TRUE(library->GetEntryByFile(file, found)) << file << " was reported but is missing";
    }
    std::set<std::string> unique(reported.begin(), reported.end());
    EXPECT_EQ(unique.size(), reported.size());  // no song reported twice
    EXPECT_LE(static_cast<size_t>(library->ListEntries()->Count()), files.size());  // and none stored twice
    RecordProperty("reported", static_cast<int>(reported.size()));
}

}  // namespace
}  // namespace zorbel::jukebox
