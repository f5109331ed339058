// Feeds arbitrary text to the cue sheet reader: it must give a sheet or a message, never crash.
// A sheet it gives keeps the promises the image builds on (tracks numbered 1..99 rising by one,
// each with INDEX 01 after the previous track's, indexes that never go backwards), and laid out
// over a bin that holds it (of a size taken from the input), its sectors cover the disc from
// the lead-in to the lead-out without a gap or an overlap, every bin run lies inside the bin,
// and the track lengths add up to the disc's.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/cd/cue_sheet.hpp"
#include "platform/cd/disc_layout.hpp"

namespace {

using namespace zorbel::cd;

void checkSheet(const CueSheet& sheet) {
    if (sheet.binFile.empty() || sheet.tracks.empty()) std::abort();
    for (size_t i = 0; i < sheet.tracks.size(); ++i) {
        const CueTrack& t = sheet.tracks[i];
        if (t.number < 1 || t.number > 99 || t.firstSector() > t.index1 || t.index1 > t.lastIndex) std::abort();
        if (i == 0) continue;
        const CueTrack& previous = sheet.tracks[i - 1];
        if (t.number != previous.number + 1 || t.firstSector() < previous.lastIndex || t.index1 <= previous.index1)
            std::abort();
    }
}

void checkLayout(const DiscLayout& layout, uint64_t binSectors) {
    if (!layout.error.empty()) return;
    uint64_t next = kLeadInFrames;
    for (const DiscSegment& s : layout.segments) {
        if (s.address != next) std::abort();
        if (!s.silent && uint64_t{s.binSector} + s.count > binSectors) std::abort();
        next += s.count;
    }
    if (next != layout.toc.leadOut) std::abort();
    uint64_t lengths = 0;
    for (const TocTrack& t : layout.toc.tracks) lengths += t.length;
    if (lengths != layout.toc.length()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CueReading reading = readCueSheet(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!reading.sheet) {
        if (reading.error.empty()) std::abort();
        return 0;
    }
    checkSheet(*reading.sheet);
    // A bin just long enough, a little longer, or one sector short.
    const uint64_t needed = uint64_t{reading.sheet->tracks.back().lastIndex} + 1;
    for (uint64_t binSectors : {needed, needed + size % 977, needed - 1}) {
        DiscLayout layout = layOutDisc(*reading.sheet, binSectors);
        if (binSectors < needed && layout.error.empty()) std::abort();
        checkLayout(layout, binSectors);
    }
    return 0;
}
