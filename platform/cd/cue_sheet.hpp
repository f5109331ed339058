#pragma once
// The reader of the cue sheets of cue/bin images: one FILE "<name>" BINARY, then TRACK nn
// AUDIO (or MODE1/2352, MODE2/2352 for a data track) each with INDEX 01 mm:ss:ff, optionally
// INDEX 00 and further indexes and a PREGAP mm:ss:ff (silence that is not in the bin). Other
// commands (REM, TITLE, PERFORMER, FLAGS, ISRC, POSTGAP, ...) are passed over. Lines end in LF
// or CR LF; keywords are case-insensitive.
//
// Indexes are offsets in the bin in sectors. The reader checks what the text alone can tell:
// one FILE before the first track, track numbers 1..99 rising by one, index numbers 0..99
// rising within a track with INDEX 01 present, fields in range (seconds below 60, frames below
// 75, minutes up to 99), and tracks that neither overlap nor go backwards. Whether the tracks
// fit the bin is the image's check (disc_image.hpp). Every failure is a clear message.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorbel::cd {

struct CueTrack {
    int number = 0;
    bool audio = true;
    uint32_t pregap = 0;               // silent frames before the track, not in the bin
    std::optional<uint32_t> index0;    // sector of INDEX 00 in the bin
    uint32_t index1 = 0;               // sector of INDEX 01 in the bin
    uint32_t lastIndex = 0;            // sector of the track's highest index

    // Where the track's own data begins in the bin.
    uint32_t firstSector() const { return index0 ? *index0 : index1; }
};

struct CueSheet {
    std::string binFile;  // as written, relative to the cue sheet's folder unless absolute
    std::vector<CueTrack> tracks;
};

struct CueReading {
    std::optional<CueSheet> sheet;
    std::string error;  // why there is no sheet, naming the line
};

// Cue sheets larger than this are refused before they are read.
inline constexpr size_t kMaxCueSheetBytes = 1 << 20;

CueReading readCueSheet(std::string_view text);

}  // namespace zorbel::cd
