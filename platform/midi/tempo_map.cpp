/*
 * Converts ticks to microseconds. span turns a tick count at one tempo, or at an SMPTE rate, into
 * microseconds. microsAt sums spans segment by segment across the tempo changes and caches the
 * last segment, so rising ticks cost little. The products are computed in 128 bits and capped by
 * saturate.
 */
#include "platform/midi/tempo_map.hpp"

#include <algorithm>

namespace zorbel::midi {
namespace {

bool isSmpte(uint16_t division) { return (division & 0x8000) != 0; }
// The high byte holds a negative frame rate: 0xE728 has high byte -25, so 25 frames a second and
// 40 ticks a frame.
int smpteFramesPerSecond(uint16_t division) { return -static_cast<int8_t>(division >> 8); }
int smpteTicksPerFrame(uint16_t division) { return division & 0xFF; }

uint64_t saturate(unsigned __int128 value) {
    return value >= kSaturatedMicros ? kSaturatedMicros : static_cast<uint64_t>(value);
}

}  // namespace

bool validDivision(uint16_t division) {
    if (!isSmpte(division)) return division != 0;
    const int fps = smpteFramesPerSecond(division);
    return (fps == 24 || fps == 25 || fps == 29 || fps == 30) && smpteTicksPerFrame(division) != 0;
}

TempoMap::TempoMap(uint16_t division, std::vector<TempoChange> tempos)
    : division_(division), tempos_(std::move(tempos)) {}

uint64_t TempoMap::span(uint64_t ticks, uint32_t microsPerQuarter) const {
    // Example: 960 ticks at 500000 µs a quarter, with 480 ticks a quarter, give 1000000 µs.
    if (!isSmpte(division_)) return saturate(static_cast<unsigned __int128>(ticks) * microsPerQuarter / division_);
    // 29 stands for 30 drop-frame: 29.97 frames a second.
    const int fps = smpteFramesPerSecond(division_);
    const unsigned __int128 numerator = static_cast<unsigned __int128>(ticks) * 1000000 * (fps == 29 ? 1001 : 1);
    // At 29 each frame lasts 1001/30000 s, so 30 frames of one tick each give 1001000 µs.
    const uint64_t denominator = static_cast<uint64_t>(fps == 29 ? 30000 : fps) * smpteTicksPerFrame(division_);
    return saturate(numerator / denominator);
}

uint64_t TempoMap::microsAt(uint64_t tick) {
    // SMPTE time ignores tempo changes, and span does not read its tempo argument then.
    if (isSmpte(division_)) return span(tick, 0);
    if (tick < segmentTick_) {  // backwards: start over
        next_ = 0;
        segmentTick_ = segmentMicros_ = 0;
        tempo_ = 500000;
    }
    // Each change at or before the tick closes the current segment. Among changes at equal ticks,
    // the last one wins.
    while (next_ < tempos_.size() && tempos_[next_].tick <= tick) {
        const TempoChange& change = tempos_[next_++];
        segmentMicros_ =
            saturate(static_cast<unsigned __int128>(segmentMicros_) + span(change.tick - segmentTick_, tempo_));
        segmentTick_ = change.tick;
        tempo_ = change.microsPerQuarter;
    }
    return saturate(static_cast<unsigned __int128>(segmentMicros_) + span(tick - segmentTick_, tempo_));
}

}  // namespace zorbel::midi
