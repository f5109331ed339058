#pragma once
// Where the sectors of a cue/bin image lie on the disc: the cue sheet's tracks laid out over a
// bin of a given number of sectors, as runs of disc addresses that are bin sectors or silence
// (the lead-in is not among them; pregaps and data tracks are silent), and the table of
// contents they make. The bin must hold every index of every track.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cd/cue_sheet.hpp"
#include "platform/cd/toc.hpp"

namespace zorbel::cd {

struct DiscSegment {
    uint32_t address = 0;  // of its first sector on the disc
    uint32_t count = 0;    // sectors; may be 0 where a track begins at its neighbour's index
    bool silent = false;
    uint32_t binSector = 0;  // of its first sector, unless silent
};

struct DiscLayout {
    Toc toc;
    std::vector<DiscSegment> segments;  // rising and contiguous from kLeadInFrames to the lead-out
    std::string error;                  // why there is no layout; empty on success
};

// Bins of more sectors than this are refused, so that addresses stay far below 2^32 even
// with 99 tracks of the longest pregap.
inline constexpr uint64_t kMaxBinSectors = uint64_t{1} << 30;

DiscLayout layOutDisc(const CueSheet& sheet, uint64_t binSectors);

}  // namespace zorbel::cd
