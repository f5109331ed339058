/*
 * Lays a cue sheet's tracks over a bin of a given size without touching any file. A running shift
 * of the lead-in plus the pregaps so far turns bin sectors into disc addresses, giving runs of
 * sectors or silence and the table of contents. Failures come back in error rather than as an
 * exception.
 */
#include "platform/cd/disc_layout.hpp"

namespace zorbel::cd {

DiscLayout layOutDisc(const CueSheet& sheet, uint64_t binSectors) {
    DiscLayout layout;
    if (binSectors > kMaxBinSectors) {
        layout.error = "the bin file is too large for a disc";
        return layout;
    }
    const uint32_t sectors = static_cast<uint32_t>(binSectors);
    uint32_t shift = kLeadInFrames;  // the lead-in plus the pregaps so far
    for (size_t i = 0; i < sheet.tracks.size(); ++i) {
        const CueTrack& track = sheet.tracks[i];
        if (track.lastIndex >= sectors) {
            // Cleared first, so a failed layout carries neither a partial table nor partial
            // segments.
            layout = DiscLayout{};
            layout.error = "track " + std::to_string(track.number) + " runs past the end of the bin";
            return layout;
        }
        const uint32_t first = track.firstSector();
        // Bin sectors before the first track's first index belong to it, like its INDEX 00 part.
        if (i == 0 && first > 0) layout.segments.push_back({shift, first, !track.audio, 0});
        if (track.pregap > 0) layout.segments.push_back({shift + first, track.pregap, true, 0});
        shift += track.pregap;
        const uint32_t end = i + 1 < sheet.tracks.size() ? sheet.tracks[i + 1].firstSector() : sectors;
        layout.segments.push_back({shift + first, end - first, !track.audio, first});
        layout.toc.tracks.push_back({track.number, track.audio, shift + track.index1, 0});
    }
    layout.toc.leadOut = shift + sectors;
    computeLengths(layout.toc);
    return layout;
}

}  // namespace zorbel::cd
