/*
 * Gives the same answers as the linear search but builds candidate lists only when a cell is first
 * queried. builtCell and buildSlot fill a small cell's slot: list draws the large cell's
 * candidates, narrows them to the small cell, and up to 32 go into vector lanes. Longer lists stay
 * in the small level's pool, and nearestInList scans them. Palettes too large for 22-bit entry
 * numbers use linearSearch.
 */
#include "imaging/nearest_color.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <numeric>

namespace zorbel::imaging {

namespace {

// Distance of one channel value to the levels lo..hi: smallest and largest.
int nearestDistance(int value, int lo, int hi) { return value < lo ? lo - value : value > hi ? value - hi : 0; }
// Whichever end is farther: value 10 in 0..15 is 10 from 0 and 5 from 15, so 10.
int farthestDistance(int value, int lo, int hi) { return std::max(std::abs(value - lo), std::abs(value - hi)); }

std::array<int, 3> channels(const PaletteColor& e) { return {e.red, e.green, e.blue}; }

}  // namespace

// Bits 4 give 16 cells per axis, 4096 in all; bits 5 give 8 per axis, 512 in all.
NearestColorSearch::Level::Level(int cellBits) : bits(cellBits) {
    const size_t perAxis = size_t{256} >> bits;
    offset.assign(perAxis * perAxis * perAxis, kUnbuilt);
}

namespace {
// Entry numbers must fit the 22 bits of a list record.
constexpr size_t kMaxListedEntries = (size_t{1} << 22) - 1;
}  // namespace

// small_ is declared before slots_ and entrySlots_, so it is built when they are sized: 4096
// slots, 32 numbers each.
NearestColorSearch::NearestColorSearch(std::vector<PaletteColor> entries)
    : entries_(std::move(entries)),
      everyEntry_(entries_.size()),
      slots_(small_.offset.size()),
      entrySlots_(small_.offset.size() * kSlotCandidates) {
    std::iota(everyEntry_.begin(), everyEntry_.end(), 1);
}

void NearestColorSearch::buildSlot(uint8_t red, uint8_t green, uint8_t blue) {
    // The large cell's entry numbers are all the small cell can need.
    const uint32_t* around = list(large_, red, green, blue, everyEntry_);
    // Each record of the large list, shifted right by 10, loses its distance and leaves its entry
    // number for the small cell's list.
    scratch_.clear();
    for (uint32_t k = 1; k <= around[0]; ++k) scratch_.push_back(static_cast<int32_t>(around[k] >> 10));
    const uint32_t* built = list(small_, red, green, blue, scratch_);
    const size_t cell = small_.cellOf(red, green, blue);
    Slot& slot = slots_[cell];
    const uint32_t count = built[0];
    // A non-empty source always keeps the entry giving the bound, so 0 means an empty palette; 0
    // and long lists store only their count.
    if (count == 0 || count > kSlotCandidates) {
        slot.count = count;
        return;
    }
    scratch_.clear();
    for (uint32_t k = 1; k <= count; ++k) scratch_.push_back(static_cast<int32_t>(built[k] >> 10));
    // Sorting by entry number puts the lanes in entry order, so ties go to the lowest number.
    std::sort(scratch_.begin(), scratch_.end());
    uint32_t* numbers = &entrySlots_[cell * kSlotCandidates];
    for (uint32_t lane = 0; lane < kSlotCandidates; ++lane) {
        const int32_t index = scratch_[lane < count ? lane : 0];
        const PaletteColor& e = entries_[static_cast<size_t>(index - 1)];
        Lanes& lanes = lane < 16 ? slot.low : slot.high;
        lanes.red[lane & 15] = e.red, lanes.green[lane & 15] = e.green, lanes.blue[lane & 15] = e.blue;
        numbers[lane] = static_cast<uint32_t>(index);
    }
    slot.count = count;
}

const uint32_t* NearestColorSearch::list(Level& level, uint8_t red, uint8_t green, uint8_t blue,
                                         const std::vector<int32_t>& from) {
    const size_t cell = level.cellOf(red, green, blue);
    if (level.offset[cell] == kUnbuilt) {
        const int side = 1 << level.bits;
        const std::array<int, 3> colour = {red, green, blue};
        std::array<int, 3> lo, hi;
        // Example at bits 4: red 37 gives lo 32 and hi 47.
        for (int c = 0; c < 3; ++c) lo[c] = colour[c] >> level.bits << level.bits, hi[c] = lo[c] + side - 1;
        // 765 is 3 x 255, the largest possible distance; the loop lowers it to the smallest
        // farthest distance of any source entry.
        int bound = 765;
        for (int32_t i : from) {
            auto v = channels(entries_[static_cast<size_t>(i - 1)]);
            int farthest = 0;
            for (int c = 0; c < 3; ++c) farthest += farthestDistance(v[c], lo[c], hi[c]);
            bound = std::min(bound, farthest);
        }
        sorting_.clear();
        for (int32_t i : from) {
            auto v = channels(entries_[static_cast<size_t>(i - 1)]);
            int nearest = 0;
            for (int c = 0; c < 3; ++c) nearest += nearestDistance(v[c], lo[c], hi[c]);
            // Using <= keeps entries that can tie with the bound's entry, which the lowest-number
            // rule may need.
            if (nearest <= bound) sorting_.emplace_back(nearest, i);
        }
        std::sort(sorting_.begin(), sorting_.end());
        level.offset[cell] = static_cast<uint32_t>(level.pool.size());
        level.pool.push_back(static_cast<uint32_t>(sorting_.size()));
        // A distance is at most 765, below 1024, so 10 bits hold it.
        for (auto [nearest, i] : sorting_) level.pool.push_back(static_cast<uint32_t>(i) << 10 | static_cast<uint32_t>(nearest));
    }
    // The pointer is valid until this level's pool grows again.
    return level.pool.data() + level.offset[cell];
}

// Only the opposite corner of the colour cube is 765 away from a colour, and only a corner has
// one: a query can find nothing only when every entry is that one corner.
bool NearestColorSearch::answersEveryColour() const {
    if (entries_.empty()) return false;
    auto isCorner = [](const PaletteColor& e) {
        auto extreme = [](uint8_t v) { return v == 0 || v == 255; };
        return extreme(e.red) && extreme(e.green) && extreme(e.blue);
    };
    const PaletteColor& first = entries_.front();
    if (!isCorner(first)) return true;
    // A second, different entry is nearer than 765 to the opposite corner, the only colour the
    // first corner leaves unanswered.
    return std::any_of(entries_.begin(), entries_.end(), [&](const PaletteColor& e) { return !(e == first); });
}

int32_t NearestColorSearch::linearSearch(uint8_t red, uint8_t green, uint8_t blue) const {
    int32_t best = 0;
    int bestDistance = 765;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const PaletteColor& e = entries_[i];
        const int d = std::abs(red - e.red) + std::abs(blue - e.blue) + std::abs(green - e.green);
        // Strict < keeps the lowest entry number among ties and leaves 0 when nothing is under
        // 765.
        if (d < bestDistance) best = static_cast<int32_t>(i + 1), bestDistance = d;
    }
    return best;
}

// The list is ordered by each entry's smallest distance to the cell: the scan stops at the
// first entry whose smallest distance exceeds the best distance found.
int32_t NearestColorSearch::nearestInList(const uint32_t* candidates, uint8_t red, uint8_t green, uint8_t blue) const {
    // Keys put the distance above 22 bits of entry number, so the smallest key is the nearest,
    // lowest-numbered entry; 765 << 22 fits in 32 bits.
    constexpr uint32_t kNone = 765u << 22;
    uint32_t best = kNone;
    const uint32_t count = candidates[0];
    for (uint32_t k = 1; k <= count; ++k) {
        if ((candidates[k] & 1023) > (best >> 22)) break;
        const uint32_t index = candidates[k] >> 10;
        const PaletteColor& e = entries_[index - 1];
        const uint32_t d = static_cast<uint32_t>(std::abs(red - e.red) + std::abs(blue - e.blue) + std::abs(green - e.green));
        best = std::min(best, d << 22 | index);
    }
    // A best distance of 765 also gives a key at or above kNone, so it answers 0, as the linear
    // search does.
    return best >= kNone ? 0 : static_cast<int32_t>(best & ((1u << 22) - 1));
}

size_t NearestColorSearch::builtCell(uint8_t red, uint8_t green, uint8_t blue) {
    const size_t cell = small_.cellOf(red, green, blue);
    if (slots_[cell].count == kUnbuilt) buildSlot(red, green, blue);
    return cell;
}

// Nothing 765 or more away counts: the answer is 0 unless an entry is nearer.
int32_t NearestColorSearch::closestIndex(uint8_t red, uint8_t green, uint8_t blue) {
    // A larger palette cannot pack its entry numbers into list records.
    if (entries_.size() > kMaxListedEntries) return linearSearch(red, green, blue);
    const size_t cell = builtCell(red, green, blue);
    const Slot& slot = slots_[cell];
    if (slot.count > kSlotCandidates) return nearestInList(small_.pool.data() + small_.offset[cell], red, green, blue);
    if (slot.count == 0) return 0;
    const uint32_t key = nearestInSlot(slot, red, green, blue);
    // The key's part above 5 bits is the distance, its low 5 bits the lane whose entry number
    // entrySlots_ holds.
    return (key >> 5) >= 765 ? 0 : static_cast<int32_t>(entrySlots_[cell * kSlotCandidates + (key & 31)]);
}

// Colours whose cell has no slot yet, or a list too long for one.
bool NearestColorSearch::closestColorFromList(uint8_t red, uint8_t green, uint8_t blue, PaletteColor& chosen) {
    // closestIndex builds the slot on first use, so later inline queries for a cell with 1 to 32
    // candidates skip this path.
    const int32_t index = closestIndex(red, green, blue);
    if (index == 0) return false;
    chosen = entry(index);
    return true;
}

}  // namespace zorbel::imaging
