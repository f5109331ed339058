// Icons and picture files against the tools people use for them, in one run:
//  - every icon group of 100 PE files loaded with FileIcon.LoadIconFromEXE, against
//    `wrestool -x -t 14` (icoutils) extracting the same groups of the same files to a pipe;
//  - ToolsC.LoadPicturePCX of a 4096 x 4096 24-bit PCX, against Pillow's PCX decoder
//    (Image.open + load) on the same file, timed inside the interpreter.
// Each figure is the best CPU time of several runs; the ratios (ours / theirs, goal <= 0.5)
// close the output. Usage: icons_bench [runs]   (default: 5)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/file_icon.hpp"
#include "platform/pe/resource_directory.hpp"
#include "tests/support/pcx_fixture.hpp"
#include "tests/support/pe_fixture.hpp"
#include "tools/tools_c.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using zorbel::testing::PeKey;

// The machine the benchmark runs on may be shared: the figures are CPU time (user and
// system) of this process, of the reference program, or of the interpreter's decoding.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double childCpuSeconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A program's file: 512 KiB of code, then three icon groups of the sizes and depths programs
// ship (16, 32 and 48 pixels at 4, 8 and 32 bits) and a block of other resource data.
std::vector<uint8_t> programFile(uint32_t seed) {
    using zorbel::testing::iconImage;
    std::vector<zorbel::testing::PeResource> resources;
    uint16_t number = 1;
    for (uint16_t group = 1; group <= 3; ++group) {
        std::vector<zorbel::testing::PeBytes> images;
        for (int side : {16, 32, 48})
            for (int bits : {4, 8, 32}) images.push_back(iconImage(side, side, bits, seed * 31 + group));
        auto members = zorbel::testing::iconGroup(PeKey::of(static_cast<uint16_t>(100 + group)), images, number);
        number = static_cast<uint16_t>(number + images.size());
        resources.insert(resources.end(), members.begin(), members.end());
    }
    resources.push_back({PeKey::of(10), PeKey::of(1), 0x409, std::vector<uint8_t>(16 * 1024, uint8_t(seed))});
    return zorbel::testing::peFile(resources, seed % 2 == 0, 512 * 1024);
}

// Runs a program with its standard output on /dev/null and returns its CPU time; -1 when it
// fails.
double run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? childCpuSeconds(usage) : -1;
}

double bestOf(int runs, const auto& once) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double start = cpuSeconds();
        if (!once()) return -1;
        best = std::min(best, cpuSeconds() - start);
    }
    return best;
}

double bestRun(int runs, const std::vector<std::string>& args) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const double seconds = run(args);
        if (seconds < 0) return -1;
        best = std::min(best, seconds);
    }
    return best;
}

struct Figures {
    double ours = -1, theirs = -1;
};

Figures iconGroups(const fs::path& folder, int runs) {
    std::vector<std::string> files;
    for (uint32_t i = 0; i < 100; ++i) {
        files.push_back((folder / ("program" + std::to_string(i) + ".exe")).string());
        writeBytes(files.back(), programFile(i));
    }
    auto icon = zorbel::makeRef<zorbel::imaging::FileIcon>();
    Figures f;
    size_t groups = 0;
    f.ours = bestOf(runs, [&] {
        groups = 0;
        for (const std::string& file : files) {
            // The groups a host would offer: listed from the directory, then each one loaded.
            const zorbel::pe::ResourceFile listing = zorbel::pe::readResourceFile(file);
            for (const auto* group : listing.table.ofType(zorbel::pe::ResourceId::of(zorbel::pe::kIconGroupType))) {
                if (!icon->LoadIconFromEXE(file, group->name.number, "")) return false;
                ++groups;
            }
        }
        return true;
    });
    std::vector<std::string> args = {"wrestool", "-x", "-t", "14"};
    args.insert(args.end(), files.begin(), files.end());
    f.theirs = bestRun(runs, args);
    std::printf("icon groups: %zu groups of 100 files: LoadIconFromEXE %.2f ms, wrestool -x -t 14 %.2f ms\n", groups,
                f.ours * 1e3, f.theirs * 1e3);
    return f;
}

// A 4096 x 4096 picture of smooth areas and noisy ones, as photographs and drawings mix them.
std::vector<uint8_t> pcxPicture() {
    const int side = 4096;
    std::vector<uint8_t> rgb(static_cast<size_t>(side) * side * 3);
    uint32_t state = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * side + x) * 3];
            const bool flat = ((x / 256) + (y / 256)) % 2 == 0;
            state = state * 1103515245u + 12345u;
            p[0] = flat ? uint8_t(x / 64) : uint8_t(state >> 16);
            p[1] = flat ? uint8_t(y / 64) : uint8_t(state >> 8);
            p[2] = flat ? uint8_t(128) : uint8_t(state >> 24);
        }
    return zorbel::testing::pcx24(side, side, rgb);
}

Figures pcxDecode(const fs::path& folder, int runs) {
    const fs::path file = folder / "picture-4096.pcx";
    writeBytes(file, pcxPicture());
    auto tools = zorbel::makeRef<zorbel::tools::ToolsC>();
    Figures f;
    f.ours = bestOf(runs, [&] { return static_cast<bool>(tools->LoadPicturePCX(file.string())); });
    const std::string script =
        "/usr/bin/python3 -c \"import sys, time\nfrom PIL import Image\nbest = 1e9\nfor _ in range(" +
        std::to_string(runs) + "):\n    t = time.process_time(); im = Image.open(sys.argv[1]); im.load(); best = min(best, "
        "time.process_time() - t)\nprint(best)\" '" + file.string() + "'";
    if (FILE* pipe = popen(script.c_str(), "r")) {
        char line[64] = {};
        if (std::fgets(line, sizeof line, pipe)) f.theirs = std::atof(line);
        if (pclose(pipe) != 0) f.theirs = -1;
    }
    std::printf("PCX 4096 x 4096 x 24: LoadPicturePCX %.2f ms, Pillow %.2f ms\n", f.ours * 1e3, f.theirs * 1e3);
    return f;
}

void ratio(const char* what, const Figures& f) {
    if (f.ours < 0 || f.theirs <= 0) std::printf("ratio %s: not measured (reference tool missing or failed)\n", what);
    else std::printf("ratio %s: %.3f (goal <= 0.5)\n", what, f.ours / f.theirs);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path folder = fs::temp_directory_path() / "zorbel-icons-bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const Figures icons = iconGroups(folder, runs);
    const Figures pcx = pcxDecode(folder, runs);
    ratio("icon groups / wrestool", icons);
    ratio("PCX / Pillow", pcx);
    fs::remove_all(folder);
    return 0;
}
