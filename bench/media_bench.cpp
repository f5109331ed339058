// MediaFile and the player control under it: the time from Play to the first decoded block
// reaching the audio engine (median of 20 opens of a short MP3), and the CPU time of playing an
// MP3 in real time to no output, next to the media framework's own player on the same file and
// to the engine playing silence for the same time (the engine's share):
//   gst-launch-1.0 playbin uri=... audio-sink="fakesink sync=true"
//   media_bench [seconds]     (default: 60, the length of the MP3 for the CPU comparison)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/engine.hpp"
#include "platform/audio/stream.hpp"
#include "platform/media/media_player.hpp"
#include "platform/window/pump.hpp"
#include "playback/media_file.hpp"
#include "tests/support/mp3_fixture.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double cpuSeconds(const rusage& usage) {
    auto of = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return of(usage.ru_utime) + of(usage.ru_stime);
}

double selfCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

std::string writeTone(const fs::path& file, double seconds) {
    const std::vector<unsigned char> mp3 = zorbel::testing::encodeTone(440.0, seconds);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    return file.string();
}

void fail(const char* what) {
    std::fprintf(stderr, "media_bench: %s\n", what);
    std::exit(1);
}

double firstSoundMs(const std::string& file) {
    zorbel::media::MediaPlayer player;
    if (!player.open(file)) fail("cannot open the short MP3");
    const auto start = Clock::now();
    player.play();
    while (player.position() <= 0.0) {
        if (Clock::now() - start > std::chrono::seconds(5)) fail("no sound within 5 s");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The same through MediaFile, as a host plays a song: OpenFile, Play, and the end seen when the
// media state leaves 2 (after EndOfMedia).
double mediaFileFirstSoundMs(const std::string& file) {
    auto media = zorbel::makeRef<zorbel::playback::MediaFile>();
    if (media->OpenFile(file) != 1) fail("MediaFile cannot open the short MP3");
    const auto start = Clock::now();
    media->Play();
    while (media->position() <= 0.0) {
        if (Clock::now() - start > std::chrono::seconds(5)) fail("no sound within 5 s");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    media->CloseFile();
    return ms;
}

double mediaFileCpu(const std::string& file, double seconds) {
    const double before = selfCpu();
    auto media = zorbel::makeRef<zorbel::playback::MediaFile>();
    if (media->OpenFile(file) != 1) fail("MediaFile cannot open the long MP3");
    media->Play();
    const auto timeout = std::chrono::milliseconds(static_cast<long>((seconds + 10) * 1000));
    if (!zorbel::window::runUntil([&] { return media->GetStatus() != 2; }, timeout)) fail("the long MP3 did not end");
    media->CloseFile();
    return selfCpu() - before;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double playerCpu(const std::string& file, double seconds) {
    const double before = selfCpu();
    zorbel::media::MediaPlayer player;
    bool ended = false;
    player.setEvents({[&] { ended = true; }, nullptr, nullptr, nullptr, nullptr});
    if (!player.open(file)) fail("cannot open the long MP3");
    player.play();
    const auto timeout = std::chrono::milliseconds(static_cast<long>((seconds + 10) * 1000));
    if (!zorbel::window::runUntil([&] { return ended; }, timeout)) fail("the long MP3 did not end");
    player.close();
    return selfCpu() - before;
}

// The engine's own share: a stream of silence played for the same time.
double engineCpu(double seconds) {
    const double before = selfCpu();
    auto stream = zorbel::audio::Engine::instance().createStream(
        {zorbel::audio::Engine::instance().mixingRate(), 2}, [](int16_t* samples, size_t frames) {
            std::fill(samples, samples + frames * 2, int16_t{0});
            return frames;
        });
    if (!stream) fail("the engine cannot make a stream");
    stream->play();
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    stream->stop();
    return selfCpu() - before;
}

double frameworkCpu(const std::string& file) {
    const std::string uri = "uri=file://" + fs::absolute(file).string();
    const pid_t child = fork();
    if (child == 0) {
        execlp("gst-launch-1.0", "gst-launch-1.0", "-q", "playbin", uri.c_str(), "audio-sink=fakesink sync=true",
               "video-sink=fakesink", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("gst-launch-1.0 did not play the file");
    return cpuSeconds(usage);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (seconds <= 0) fail("usage: media_bench [seconds]");
    setenv("ZORBEL_AUDIO_OUTPUT", "none", 0);
    const fs::path folder = fs::temp_directory_path() / ("zorbel-media-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // A registry root of its own: the mixer settings MediaFile reads are the defaults.
    setenv("ZORBEL_ROOT", (folder / "registry").c_str(), 1);
    const std::string shortFile = writeTone(folder / "short.mp3", 2.0);
    const std::string longFile = writeTone(folder / "long.mp3", seconds);

    std::vector<double> control, media;
    for (int round = 0; round < 20; ++round) {
        control.push_back(firstSoundMs(shortFile));
        media.push_back(mediaFileFirstSoundMs(shortFile));
    }
    std::printf("Play to first block (median of 20): MediaFile %.1f ms (max %.1f), player control %.1f ms (max %.1f)\n",
                median(media), *std::max_element(media.begin(), media.end()), median(control),
                *std::max_element(control.begin(), control.end()));

    const double viaMediaFile = mediaFileCpu(longFile, seconds);
    const double ours = playerCpu(longFile, seconds);
    const double theirs = frameworkCpu(longFile);
    const double engine = engineCpu(seconds);
    std::printf("CPU for %.0f s of MP3 in real time: MediaFile %.3f s, player control %.3f s, gst-launch playbin "
                "%.3f s; ratio MediaFile / playbin %.2f, player control / playbin %.2f\n",
                seconds, viaMediaFile, ours, theirs, theirs > 0 ? viaMediaFile / theirs : 0.0,
                theirs > 0 ? ours / theirs : 0.0);
    std::printf("of which the audio engine mixing to no output: %.3f s (a stream of silence for the same time)\n",
                engine);
    fs::remove_all(folder);
    return 0;
}
