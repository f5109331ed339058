// EncodeMP3 of a 60 s stereo 44.1 kHz WAV at 128 kbit/s, against `lame -b 128` on the same file,
// in the same run: the median of N runs of each, and their ratio (goal: at most 1.1). Both use
// libmp3lame at its default quality, so the ratio shows what writing, starting and deleting the
// embedded program and reading the WAV add.
// Wall time is shown with the CPU time (this process and its children, user and system): on a
// loaded machine the CPU time is the steadier figure.
// Usage: encode_bench [seconds of sound, default 60] [runs, default 5]

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system/process_runner.hpp"
#include "tests/support/wav_file.hpp"
#include "tools/tools_c.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A stereo 16-bit WAV of two tones and some noise, so the encoder has real work.
void writeWav(const fs::path& path, int seconds) {
    constexpr int kRate = 44100;
    uint32_t frames = static_cast<uint32_t>(kRate * seconds);
    std::vector<int16_t> samples;
    samples.reserve(size_t{frames} * 2);
    uint32_t noise = 12345;
    for (uint32_t i = 0; i < frames; ++i) {
        noise = noise * 1664525 + 1013904223;
        double t = static_cast<double>(i) / kRate;
        double left = 6000 * std::sin(2 * M_PI * 440 * t) + static_cast<int>(noise >> 20) - 2048;
        double right = 6000 * std::sin(2 * M_PI * 660 * t) + static_cast<int>((noise >> 8) & 0xFFF) - 2048;
        samples.push_back(static_cast<int16_t>(left));
        samples.push_back(static_cast<int16_t>(right));
    }
    std::ofstream(path, std::ios::binary) << zorbel::testing::wavBytes(samples, 2, kRate);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double cpuSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        for (const timeval& t : {usage.ru_utime, usage.ru_stime}) total += t.tv_sec + t.tv_usec / 1e6;
    }
    return total;
}

struct Timing {
    std::vector<double> wall, cpu;
};

template <typename Run>
void timed(Timing& timing, Run run) {
    auto start = Clock::now();
    double cpuStart = cpuSeconds();
    run();
    timing.cpu.push_back(cpuSeconds() - cpuStart);
    timing.wall.push_back(std::chrono::duration<double>(Clock::now() - start).count());
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    fs::path folder = fs::temp_directory_path() / ("zorbel-encode-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::path wav = folder / "song.wav";
    writeWav(wav, seconds);

    zorbel::tools::ToolsC tools;
    Timing ours, lame;
    for (int i = 0; i < runs; ++i) {
        timed(ours, [&] {
            std::string name = wav.string();
            if (!tools.EncodeMP3(name, 128, false)) std::fprintf(stderr, "EncodeMP3 failed\n");
        });
        timed(lame, [&] {
            auto status = zorbel::system::runProcess(
                {"lame", "--quiet", "-b", "128", wav.string(), (folder / "lame.mp3").string()});
            if (!status.succeeded()) std::fprintf(stderr, "lame failed\n");
        });
    }
    std::printf("medians of %d runs, %d s stereo at 128 kbit/s      wall      CPU\n", runs, seconds);
    std::printf("EncodeMP3 (embedded encoder)                    %7.3f s %7.3f s\n", median(ours.wall),
                median(ours.cpu));
    std::printf("lame -b 128, same file                          %7.3f s %7.3f s\n", median(lame.wall),
                median(lame.cpu));
    std::printf("ratio (goal <= 1.1)                             %7.3f   %7.3f\n",
                median(ours.wall) / median(lame.wall), median(ours.cpu) / median(lame.cpu));
    fs::remove_all(folder);
    return 0;
}
