/*
 * Builds cue/bin image pairs for tests. writeCdImage lays out every track's sectors as interleaved
 * 16-bit samples: audio tracks take their samples from trackSample, and data tracks are filled
 * with one fixed value. It writes these samples raw to the bin, then writes the cue sheet that
 * cueSheetFor builds from the same track list. Both functions walk the tracks in the same order,
 * so the sector offsets in the cue line up with the sample offsets in the bin. The returned
 * binSamples let a test compare its output with exactly what was written.
 */
#include "tests/support/cd_image_fixture.hpp"

#include <cstdio>
#include <fstream>

namespace zorbel::testing {
namespace {

// One 2352-byte sector holds 588 stereo frames of two 16-bit samples, which is 1176 samples.
constexpr size_t kSamplesPerSector = 588 * 2;

// Formats a sector count as minutes:seconds:frames at 75 frames a second. For example, 4530 gives
// 60 seconds and 30 frames, which is "01:00:30".
std::string msf(uint32_t frames) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", frames / 75 / 60, frames / 75 % 60, frames % 75);
    return text;
}

}  // namespace

int16_t trackSample(int number, size_t index) {
    // A ramp of its own per track and channel; odd values are never zero.
    const uint32_t value = static_cast<uint32_t>(index) * 2654435761u + static_cast<uint32_t>(number) * 40503u;
    // Keeps the high half of the 32-bit product, where the multiplier spreads neighbouring indices
    // apart. Setting bit 0 makes every sample odd.
    return static_cast<int16_t>((value >> 16) | 1u);
}

std::string cueSheetFor(const std::string& binName, const std::vector<ImageTrack>& tracks, bool crlf) {
    const std::string end = crlf ? "\r\n" : "\n";
    std::string text = "REM written by the tests" + end + "FILE \"" + binName + "\" BINARY" + end;
    uint32_t sector = 0;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const ImageTrack& t = tracks[i];
        char number[24];
        std::snprintf(number, sizeof number, "%02zu", i + 1);
        text += std::string("  TRACK ") + number + (t.audio ? " AUDIO" : " MODE1/2352") + end;
        // PREGAP frames are written to the sheet but not added to the running sector, because they
        // have no bytes in the bin.
        if (t.pregap) text += "    PREGAP " + msf(t.pregap) + end;
        // INDEX 00 appears only when a track has sectors before INDEX 01. Those sectors are stored
        // in the bin, so the running sector moves past them.
        if (t.index0Sectors) text += "    INDEX 00 " + msf(sector) + end;
        sector += t.index0Sectors;
        text += "    INDEX 01 " + msf(sector) + end;
        sector += t.sectors;
    }
    return text;
}

CdImageFiles writeCdImage(const std::filesystem::path& folder, const std::string& name,
                          const std::vector<ImageTrack>& tracks, bool crlf) {
    CdImageFiles files{folder / (name + ".cue"), folder / (name + ".bin"), {}};
    for (size_t i = 0; i < tracks.size(); ++i) {
        // Index 0 sectors are stored ahead of the track's own sectors, which matches the offsets
        // written by cueSheetFor.
        const size_t count = (tracks[i].index0Sectors + tracks[i].sectors) * kSamplesPerSector;
        for (size_t s = 0; s < count; ++s)
            files.binSamples.push_back(tracks[i].audio ? trackSample(static_cast<int>(i + 1), s) : int16_t{0x5A5A});
    }
    std::filesystem::create_directories(folder);
    std::ofstream(files.bin, std::ios::binary)
        .write(reinterpret_cast<const char*>(files.binSamples.data()),
               static_cast<std::streamsize>(files.binSamples.size() * sizeof(int16_t)));
    std::ofstream(files.cueSheet, std::ios::binary) << cueSheetFor(name + ".bin", tracks, crlf);
    return files;
}

}  // namespace zorbel::testing
