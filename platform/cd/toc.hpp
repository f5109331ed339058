#pragma once
// The table of contents of an audio CD and the units positions on a disc are counted in.
// Addresses are absolute on the disc in frames of 1/75 s (one 2352-byte sector each), counted
// as a drive counts them: the first sector of the program area is address 150 (00:02:00), after
// the two seconds of lead-in. A track's length runs to the next track's start (the last
// track's to the lead-out), so it holds the next track's pregap.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorbel::cd {

inline constexpr uint32_t kFramesPerSecond = 75;
inline constexpr size_t kBytesPerSector = 2352;
inline constexpr size_t kSampleFramesPerSector = 588;  // 44.1 kHz stereo 16-bit
inline constexpr uint32_t kLeadInFrames = 150;         // address of the first program sector
inline constexpr int kMaxTracks = 99;

struct TocTrack {
    int number = 0;
    bool audio = true;    // false for a data track
    uint32_t start = 0;   // address of its index 1
    uint32_t length = 0;  // frames to the next track's start or the lead-out
};

struct Toc {
    std::vector<TocTrack> tracks;  // in disc order, numbers consecutive
    uint32_t leadOut = 0;          // address just past the last track

    uint32_t start() const { return tracks.empty() ? leadOut : tracks.front().start; }
    // Lead-out less the first track's start.
    uint32_t length() const { return leadOut - start(); }
    int firstTrack() const { return tracks.empty() ? 0 : tracks.front().number; }
    int lastTrack() const { return tracks.empty() ? 0 : tracks.back().number; }
    // Null when the disc has no track of that number.
    const TocTrack* track(int number) const;
    // The track an address lies in: the first track for addresses before it, the last one from
    // its start to the lead-out and beyond. Null for an empty table.
    const TocTrack* trackAt(uint32_t address) const;
};

// Fills in the lengths from the starts and the lead-out.
void computeLengths(Toc& toc);

}  // namespace zorbel::cd
