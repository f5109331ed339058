// Reading the table of contents of a 99-track cue/bin image: the cue sheet reader alone, the
// whole image opening (cue sheet, bin checks, table of contents), the whole table through the
// media control interpreter as a CD player asks for it (open, number of tracks, each track's
// length, close), and libcdio's own cue/bin driver on the same image as a reference.

#include <benchmark/benchmark.h>
#include <cdio/cdio.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/cd/cd_drive.hpp"
#include "platform/cd/cue_sheet.hpp"
#include "platform/cd/disc_image.hpp"
#include "platform/mci/cd_device.hpp"
#include "platform/mci/interpreter.hpp"
#include "tests/support/cd_image_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// 99 tracks of 2 to 5 seconds with a few pregaps and INDEX 00 parts, written once.
const zorbel::testing::CdImageFiles& image() {
    static const zorbel::testing::CdImageFiles files = [] {
        std::vector<zorbel::testing::ImageTrack> tracks;
        for (uint32_t i = 0; i < 99; ++i) tracks.push_back({150 + 75 * (i % 4), true, i % 3 == 1 ? 30u : 0u, i % 5 == 2 ? 75u : 0u});
        const fs::path folder = fs::temp_directory_path() / ("zorbel-cd-bench-" + std::to_string(getpid()));
        return zorbel::testing::writeCdImage(folder, "ninety-nine", tracks);
    }();
    return files;
}

void BM_ReadCueSheet99(benchmark::State& state) {
    std::ifstream in(image().cueSheet, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto _ : state) {
        auto reading = zorbel::cd::readCueSheet(text);
        if (!reading.sheet || reading.sheet->tracks.size() != 99) state.SkipWithError("bad sheet");
        benchmark::DoNotOptimize(reading);
    }
}
BENCHMARK(BM_ReadCueSheet99);

void BM_OpenImageToc99(benchmark::State& state) {
    for (auto _ : state) {
        auto opening = zorbel::cd::DiscImage::open(image().cueSheet);
        if (!opening.disc || opening.disc->toc().tracks.size() != 99) state.SkipWithError(opening.error.c_str());
        benchmark::DoNotOptimize(opening);
    }
}
BENCHMARK(BM_OpenImageToc99);

void BM_MciTrackLengths99(benchmark::State& state) {
    auto drive = std::make_shared<zorbel::cd::CdDrive>("D:", zorbel::cd::CdDrive::Kind::Image, image().cueSheet.string());
    zorbel::mci::Interpreter mci({{"cdaudio", "CD", false, [drive](const std::string&, zorbel::mci::ErrorNumber&) {
                                       return zorbel::mci::makeCdDevice(drive);
                                   }}});
    std::string reply;
    for (auto _ : state) {
        // The drive reads its disc again after the door closed: every round reads the image.
        drive->openDoor();
        drive->closeDoor();
        mci.send("open D: type cdaudio alias cd", reply);
        mci.send("set cd time format msf", reply);
        mci.send("status cd number of tracks", reply);
        if (reply != "99") state.SkipWithError("not 99 tracks");
        for (int track = 1; track <= 99; ++track) mci.send("status cd length track " + std::to_string(track), reply);
        mci.send("close cd", reply);
    }
}
BENCHMARK(BM_MciTrackLengths99);

void BM_LibcdioBinCueToc99(benchmark::State& state) {
    const std::string cue = image().cueSheet.string();
    for (auto _ : state) {
        CdIo_t* cdio = cdio_open(cue.c_str(), DRIVER_BINCUE);
        if (!cdio) {
            state.SkipWithError("libcdio cannot open the image");
            break;
        }
        track_t tracks = cdio_get_num_tracks(cdio);
        lba_t leadOut = cdio_get_track_lba(cdio, CDIO_CDROM_LEADOUT_TRACK);
        for (track_t t = 1; t <= tracks; ++t) benchmark::DoNotOptimize(cdio_get_track_lba(cdio, t));
        benchmark::DoNotOptimize(leadOut);
        cdio_destroy(cdio);
    }
}
BENCHMARK(BM_LibcdioBinCueToc99);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(image().cueSheet.parent_path());
    return 0;
}
