#pragma once
// Turns MIDI ticks into microseconds: by the tempo changes for a division in ticks per quarter
// note, or by the frame rate for an SMPTE division (where tempo changes do not count). Times
// saturate at kSaturatedMicros instead of overflowing, so absurd files give an absurd but
// finite length that the reader then refuses.

#include <cstdint>
#include <vector>

#include "platform/midi/midi_file.hpp"

namespace zorbel::midi {

inline constexpr uint64_t kSaturatedMicros = uint64_t{1} << 62;

class TempoMap {
public:
    // `tempos` ordered by tick; the division must be valid (see validDivision).
    TempoMap(uint16_t division, std::vector<TempoChange> tempos);

    // Fastest when asked for ticks in rising order.
    uint64_t microsAt(uint64_t tick);

private:
    uint64_t span(uint64_t ticks, uint32_t microsPerQuarter) const;

    uint16_t division_;
    std::vector<TempoChange> tempos_;
    // The segment the last answer fell in: its tempo starts at segmentTick_ / segmentMicros_.
    size_t next_ = 0;
    uint64_t segmentTick_ = 0;
    uint64_t segmentMicros_ = 0;
    uint32_t tempo_ = 500000;  // 120 beats a minute until the first change
};

// Ticks per quarter above 0, or an SMPTE rate of 24, 25, 29 (drop frame) or 30 frames a second
// with ticks per frame above 0.
bool validDivision(uint16_t division);

}  // namespace zorbel::midi
