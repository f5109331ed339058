// The jukebox scan: `zorbel-jukebox scan` over a folder of N tagged MP3 files (real LAME frames
// and an ID3v1 tag each) into an empty song database, timed as a whole process; then a second
// scan of the same folder (every song already present), and, for comparison, songs stored one
// Playlist.SaveSongToDB call at a time (one durable commit per song; the first 1000 files).
// Usage: scan_bench [files, default 10000] [runs, default 3]

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "jukebox/playlist.hpp"
#include "tests/support/mp3_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// An empty application-data folder, so the next scan starts with no database.
void freshDatabase(const fs::path& dataHome) {
    fs::remove_all(dataHome);
    fs::create_directories(dataHome);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
}

// Runs the jukebox's scan of the folder; its output goes to /dev/null.
double timedScan(const fs::path& folder) {
    std::fflush(stdout);
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execl(ZORBEL_JUKEBOX_BINARY, "zorbel-jukebox", "scan", folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    double seconds = secondsSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the scan failed");
    return seconds;
}

double songBySong(const std::vector<std::string>& files) {
    auto start = Clock::now();
    auto playlist = zorbel::makeRef<zorbel::jukebox::Playlist>();
    for (const std::string& file : files)
        if (!playlist->SaveSongToDB(file, false)) throw std::runtime_error("SaveSongToDB failed for " + file);
    return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const fs::path root = fs::temp_directory_path() / "zorbel-scan-bench";
    const fs::path songs = root / "songs", dataHome = root / "data";
    fs::remove_all(root);
    std::vector<std::string> files = zorbel::testing::writeTaggedSongs(songs, count);
    std::printf("%d tagged MP3 files of %ju bytes\n", count, static_cast<uintmax_t>(fs::file_size(files.front())));

    std::vector<double> first, again;
    for (int run = 0; run < runs; ++run) {
        freshDatabase(dataHome);
        first.push_back(timedScan(songs));
        again.push_back(timedScan(songs));
    }
    std::sort(first.begin(), first.end());
    std::sort(again.begin(), again.end());
    std::printf("scan into an empty database:   best %.3f s, median %.3f s (%d runs)\n", first.front(),
                first[first.size() / 2], runs);
    std::printf("scan again, all songs present: best %.3f s, median %.3f s\n", again.front(), again[again.size() / 2]);
    // One durable commit per song takes long on a busy disk; a part of the files tells the rate.
    freshDatabase(dataHome);
    files.resize(std::min<size_t>(files.size(), 1000));
    double seconds = songBySong(files);
    std::printf("SaveSongToDB song by song:     %.3f s for %zu files (%.2f ms per song)\n", seconds, files.size(),
                1000 * seconds / static_cast<double>(files.size()));
    fs::remove_all(root);
    return 0;
}
