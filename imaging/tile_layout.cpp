/*
 * Lays out the copies of a tiled picture along one axis and works out where tiling starts inside
 * the picture; layTiles walks the range block by block, and tileSourceStart checks the inputs
 * first.
 */
#include "imaging/tile_layout.hpp"

#include <algorithm>
#include <limits>

#include "frame/error.hpp"

namespace zorbel::imaging {

// Example: start -25, length 100, firstSource 3, period 10 and visibleEnd 20. The 7-pixel first
// block is skipped, which moves position to -18 and then to -8. Blocks follow at -8, 2 and 12,
// each with source 0 and length 10, and the walk stops at 22.
std::vector<TileBlock> layTiles(const TileAxis& axis) {
    std::vector<TileBlock> blocks;
    const int64_t end = axis.start + axis.length;
    const int64_t visibleEnd = std::min<int64_t>(end, axis.visibleEnd);
    int64_t position = axis.start;
    int64_t source = axis.firstSource;
    int64_t length = static_cast<int64_t>(axis.period) - axis.firstSource;
    // Whole blocks before the visible part are skipped by arithmetic.
    if (position + length <= 0 && position < end) {
        position += length, source = 0, length = axis.period;
        position += (-position / axis.period) * axis.period;  // now in (-period, 0]
    }
    while (position < visibleEnd) {
        const int64_t cut = std::min(length, end - position);
        if (position + cut > 0) {
            blocks.push_back({static_cast<int32_t>(position), static_cast<int32_t>(source), static_cast<int32_t>(cut)});
        }
        position += cut, source = 0, length = axis.period;
    }
    return blocks;
}

int32_t tileSourceStart(int32_t position, int32_t offset, int32_t period) {
    if (period == 0) throw Error::runtime(err::kDivisionByZero);
    // The sum is widened to 64 bits so an overflow can be seen; with position -7, offset 2 and
    // period 4 it is -5, giving -1.
    const int64_t sum = static_cast<int64_t>(position) + offset;
    if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max())
        throw Error::runtime(err::kOverflow);
    return static_cast<int32_t>(sum % period);
}

}  // namespace zorbel::imaging
