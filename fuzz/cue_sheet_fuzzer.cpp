// Feeds arbitrary text to the cue sheet reader: it must give a sheet or a message, never crash.
// A sheet it gives keeps the promises the image builds on: tracks numbered 1..99 rising by one,
// each with INDEX 01 after the previous track's, indexes that never go backwards.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cd/cue_sheet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zorbel::cd;
    CueReading reading = readCueSheet(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!reading.sheet) {
        if (reading.error.empty()) std::abort();
        return 0;
    }
    const CueSheet& sheet = *reading.sheet;
    if (sheet.binFile.empty() || sheet.tracks.empty()) std::abort();
    for (size_t i = 0; i < sheet.tracks.size(); ++i) {
        const CueTrack& t = sheet.tracks[i];
        if (t.number < 1 || t.number > 99 || t.firstSector() > t.index1 || t.index1 > t.lastIndex) std::abort();
        if (i == 0) continue;
        const CueTrack& previous = sheet.tracks[i - 1];
        if (t.number != previous.number + 1 || t.firstSector() < previous.lastIndex || t.index1 <= previous.index1)
            std::abort();
    }
    return 0;
}
