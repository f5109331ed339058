// The jukebox host as a player: `zorbel-jukebox play` on the bundled demo (MP3, WAV and a
// tracker module) to no output, as a whole process: its peak resident memory, its CPU time and
// its wall time; next to it the media framework's own player on the demo's first song, for
// scale. Usage: play_rss_bench [runs, default 3]

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct ProcessCost {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "play_rss_bench: %s\n", what.c_str());
    std::exit(1);
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Runs the program with its output thrown away and measures it; fails unless it exits with 0.
ProcessCost run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child) fail("cannot run " + command[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(command[0] + " " + command[1] + " failed");
    return {std::chrono::duration<double>(Clock::now() - start).count(), seconds(usage.ru_utime) + seconds(usage.ru_stime),
            usage.ru_maxrss};
}

void report(const char* what, const std::vector<ProcessCost>& runs) {
    ProcessCost worst;
    for (const ProcessCost& c : runs) {
        worst.peakKiB = std::max(worst.peakKiB, c.peakKiB);
        worst.cpuSeconds = std::max(worst.cpuSeconds, c.cpuSeconds);
        worst.wallSeconds = std::max(worst.wallSeconds, c.wallSeconds);
    }
    std::printf("%s: peak RSS %.1f MiB, CPU %.3f s, wall %.2f s (largest of %zu runs)\n", what,
                static_cast<double>(worst.peakKiB) / 1024.0, worst.cpuSeconds, worst.wallSeconds, runs.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
    if (runs <= 0) fail("usage: play_rss_bench [runs]");
    const fs::path work = fs::temp_directory_path() / ("zorbel-play-bench-" + std::to_string(getpid()));
    fs::create_directories(work);
    // Its own registry root and data folder, and no sound: the figures do not depend on a device.
    setenv("ZORBEL_ROOT", (work / "registry").c_str(), 1);
    setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    setenv("ZORBEL_AUDIO_OUTPUT", "none", 1);
    const fs::path demo = work / "demo";
    run({ZORBEL_MAKE_DEMO_BINARY, demo.string()});

    std::vector<ProcessCost> jukebox, framework;
    for (int i = 0; i < runs; ++i) {
        jukebox.push_back(run({ZORBEL_JUKEBOX_BINARY, "play", (demo / "demo.m3u").string()}));
        framework.push_back(run({"gst-launch-1.0", "-q", "playbin", "uri=file://" + (demo / "Overture.mp3").string(),
                                 "audio-sink=fakesink sync=true", "video-sink=fakesink"}));
    }
    report("zorbel-jukebox play on the demo (6 songs)", jukebox);
    report("gst-launch-1.0 playbin on one demo MP3", framework);
    fs::remove_all(work);
    return 0;
}
