#pragma once
// Cue/bin images as the tests write them: a bin of raw 2352-byte sectors and its cue sheet,
// each audio track filled with a pattern of its own that never holds a zero sample, so that a
// test finds a track in the output by its first samples and compares it bit for bit.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zorbel::testing {

struct ImageTrack {
    uint32_t sectors = 75;      // from INDEX 01 to the next track's first index
    bool audio = true;          // false writes a MODE1/2352 track
    uint32_t index0Sectors = 0; // sectors between INDEX 00 and INDEX 01
    uint32_t pregap = 0;        // PREGAP frames (not in the bin)
};

struct CdImageFiles {
    std::filesystem::path cueSheet;
    std::filesystem::path bin;
    std::vector<int16_t> binSamples;  // the bin's contents as samples
};

// The sample `index` (interleaved) of track `number`'s pattern.
int16_t trackSample(int number, size_t index);

// Writes "<name>.bin" and "<name>.cue" into `folder`, with CR LF line ends when asked.
CdImageFiles writeCdImage(const std::filesystem::path& folder, const std::string& name,
                          const std::vector<ImageTrack>& tracks, bool crlf = false);

// The cue sheet text writeCdImage writes for these tracks and bin name.
std::string cueSheetFor(const std::string& binName, const std::vector<ImageTrack>& tracks, bool crlf = false);

}  // namespace zorbel::testing
