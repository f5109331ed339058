#pragma once
// Where the copies of a tiled picture land along one axis. The first block starts inside the
// picture at the offset position, every later one at the picture's edge; the last is cut at
// the end of the range. Only blocks that reach into the visible part of the target are
// listed, so a huge range over a small target costs no more than the target.

#include <cstdint>
#include <vector>

namespace zorbel::imaging {

struct TileBlock {
    int32_t target = 0;  // first target pixel
    int32_t source = 0;  // first picture pixel
    int32_t length = 0;
};

struct TileAxis {
    int64_t start = 0;        // target position of the range
    int64_t length = 0;       // its length; 0 or less lays no block
    int32_t firstSource = 0;  // picture position of the first block (start + offset) mod period
    int32_t period = 1;       // picture size along the axis, at least 1
    int32_t visibleEnd = 0;   // the target's size along the axis; blocks lie in [0, visibleEnd)
};

std::vector<TileBlock> layTiles(const TileAxis& axis);

// (position + offset) mod period with the sign of the left side, as the tiling defines it;
// raises error 6 (overflow) when position + offset leaves the 32-bit range and error 11
// (division by zero) for a period of 0.
int32_t tileSourceStart(int32_t position, int32_t offset, int32_t period);

}  // namespace zorbel::imaging
