#pragma once
// The palette entry nearest to a colour, by the sum of the absolute channel differences, with
// the answers of the linear search: the lowest entry number among the nearest, 0 when the
// palette is empty or every entry is 765 away.
//
// The colour cube is cut into cells. The first query in a cell lists the entries that can be
// nearest to some colour of the cell: an entry whose smallest distance to the cell exceeds
// the smallest largest distance of any entry is farther than that entry from every colour of
// the cell, so it can never win or tie. Cells come in two sizes: the lists of the small cells
// are drawn from the list of the large cell around them, which holds every entry that can be
// nearest anywhere in it. A small cell of up to 32 candidates keeps their colours side by
// side, in entry order, and a query measures all of them at once with vector instructions;
// a longer list is sorted by the smallest distance to the cell, and a query scans it until
// the next entry's smallest distance exceeds the best distance found.

#include <emmintrin.h>

#include <cstdint>
#include <vector>

#include "imaging/palette_file.hpp"

namespace zorbel::imaging {

class NearestColorSearch {
public:
    explicit NearestColorSearch(std::vector<PaletteColor> entries);

    int32_t closestIndex(uint8_t red, uint8_t green, uint8_t blue);
    // The colour of the entry closestIndex chooses; false when it chooses none. Inline for
    // the loops that ask for every pixel: the chosen lane's colour is in the slot already.
    bool closestColor(uint8_t red, uint8_t green, uint8_t blue, PaletteColor& chosen) {
        const Slot& slot = slots_[small_.cellOf(red, green, blue)];
        if (slot.count - 1 >= kSlotCandidates) return closestColorFromList(red, green, blue, chosen);
        const uint32_t key = nearestInSlot(slot, red, green, blue);
        if ((key >> 5) >= 765) return false;
        const uint32_t lane = key & 31;
        const Lanes& lanes = lane < 16 ? slot.low : slot.high;
        chosen = {lanes.red[lane & 15], lanes.green[lane & 15], lanes.blue[lane & 15]};
        return true;
    }
    // A hint that a query for about this colour follows soon.
    void prefetch(uint8_t red, uint8_t green, uint8_t blue) const {
        __builtin_prefetch(&slots_[small_.cellOf(red, green, blue)]);
    }
    const PaletteColor& entry(int32_t index) const { return entries_[static_cast<size_t>(index - 1)]; }
    // True when every colour has an entry nearer than 765, so that no query answers 0.
    bool answersEveryColour() const;

private:
    // A level of cells 2^bits levels wide. A cell's list sits in the level's pool at the
    // cell's offset: the count, then per candidate its entry number << 10 | its smallest
    // distance to the cell (below 1024).
    struct Level {
        int bits;
        std::vector<uint32_t> offset;  // kUnbuilt: not listed yet
        std::vector<uint32_t> pool;
        explicit Level(int cellBits);
        size_t cellOf(uint8_t red, uint8_t green, uint8_t blue) const {
            const size_t perAxis = size_t{256} >> bits;
            return ((size_t{red} >> bits) * perAxis + (size_t{green} >> bits)) * perAxis + (size_t{blue} >> bits);
        }
    };
    static constexpr uint32_t kUnbuilt = UINT32_MAX;

    // The list of the cell holding the colour, built from the given entry numbers.
    const uint32_t* list(Level& level, uint8_t red, uint8_t green, uint8_t blue, const std::vector<int32_t>& from);
    int32_t linearSearch(uint8_t red, uint8_t green, uint8_t blue) const;

    std::vector<PaletteColor> entries_;
    std::vector<int32_t> everyEntry_;
    // The candidates of a small cell a query looks in: their channels side by side, lanes
    // past `count` repeating the first candidate (as far, later in order: never chosen), and
    // their entry numbers in `entrySlots_`. A count above kSlotCandidates means the list
    // stays in the level's pool. Most cells have at most 16 candidates, which with the count
    // fill one cache line.
    static constexpr uint32_t kSlotCandidates = 32;
    struct Lanes {
        alignas(16) uint8_t red[16];
        alignas(16) uint8_t green[16];
        alignas(16) uint8_t blue[16];
    };
    struct alignas(64) Slot {
        Lanes low;  // lanes 0 to 15
        uint32_t count = kUnbuilt;
        alignas(64) Lanes high;  // lanes 16 to 31
    };
    // The cell of the colour, its slot filled on first use.
    size_t builtCell(uint8_t red, uint8_t green, uint8_t blue);
    // The winning lane of a slot of 1 to kSlotCandidates candidates: distance x 32 + lane.
    // The smallest pair wins; lanes are in entry order, so among equal distances the lowest
    // entry number wins.
    static uint32_t nearestInSlot(const Slot& slot, uint8_t red, uint8_t green, uint8_t blue) {
        const __m128i r = _mm_set1_epi8(static_cast<char>(red)), g = _mm_set1_epi8(static_cast<char>(green)),
                      b = _mm_set1_epi8(static_cast<char>(blue));
        __m128i best = _mm_set1_epi16(INT16_MAX);
        laneKeys(slot.low, 0, r, g, b, best);
        if (slot.count > 16) laneKeys(slot.high, 16, r, g, b, best);
        best = _mm_min_epi16(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
        best = _mm_min_epi16(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
        best = _mm_min_epi16(best, _mm_shufflelo_epi16(best, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(best)) & 0xFFFF;
    }
    // Distance x 32 + lane of 16 lanes, numbered from `first`, folded into the 8 of `best`.
    static void laneKeys(const Lanes& lanes, int first, __m128i r, __m128i g, __m128i b, __m128i& best) {
        auto distance = [](const uint8_t* channel, __m128i value) {
            const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(channel));
            return _mm_or_si128(_mm_subs_epu8(c, value), _mm_subs_epu8(value, c));
        };
        const __m128i dr = distance(lanes.red, r), dg = distance(lanes.green, g), db = distance(lanes.blue, b);
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(dr, zero), _mm_unpacklo_epi8(dg, zero)),
                                          _mm_unpacklo_epi8(db, zero));
        const __m128i high = _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(dr, zero), _mm_unpackhi_epi8(dg, zero)),
                                           _mm_unpackhi_epi8(db, zero));
        const __m128i numbers =
            _mm_add_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(static_cast<short>(first)));
        best = _mm_min_epi16(best, _mm_or_si128(_mm_slli_epi16(low, 5), numbers));
        best = _mm_min_epi16(best, _mm_or_si128(_mm_slli_epi16(high, 5), _mm_add_epi16(numbers, _mm_set1_epi16(8))));
    }
    bool closestColorFromList(uint8_t red, uint8_t green, uint8_t blue, PaletteColor& chosen);
    int32_t nearestInList(const uint32_t* candidates, uint8_t red, uint8_t green, uint8_t blue) const;
    // Lists the small cell of the colour and fills its slot when the list is short enough.
    void buildSlot(uint8_t red, uint8_t green, uint8_t blue);

    Level large_{5};
    Level small_{4};
    std::vector<Slot> slots_;
    std::vector<uint32_t> entrySlots_;  // kSlotCandidates entry numbers per small cell
    std::vector<int32_t> scratch_;
    std::vector<std::pair<int32_t, int32_t>> sorting_;
};

}  // namespace zorbel::imaging
