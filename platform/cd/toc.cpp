/*
 * Looks up tracks in a table of contents by number or by address, and fills in track lengths.
 */
#include "platform/cd/toc.hpp"

namespace zorbel::cd {

const TocTrack* Toc::track(int number) const {
    if (tracks.empty() || number < firstTrack() || number > lastTrack()) return nullptr;
    // The numbers run consecutively, so a number indexes the vector directly.
    return &tracks[static_cast<size_t>(number - firstTrack())];
}

const TocTrack* Toc::trackAt(uint32_t address) const {
    if (tracks.empty()) return nullptr;
    const TocTrack* found = &tracks.front();
    // Keeps the last track whose start is at or before the address, and the first track when none
    // is.
    for (const TocTrack& t : tracks)
        if (t.start <= address) found = &t;
    return found;
}

void computeLengths(Toc& toc) {
    for (size_t i = 0; i < toc.tracks.size(); ++i) {
        const uint32_t next = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].start : toc.leadOut;
        // A next start that is not after this one gives length 0 rather than wrapping.
        toc.tracks[i].length = next > toc.tracks[i].start ? next - toc.tracks[i].start : 0;
    }
}

}  // namespace zorbel::cd
