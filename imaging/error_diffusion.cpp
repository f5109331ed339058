#include "imaging/error_diffusion.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "frame/error.hpp"

namespace zorbel::imaging {

namespace {

uint8_t clampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

void setGrey(uint8_t* p, uint8_t v) { p[0] = p[1] = p[2] = v; }

}  // namespace

void diffuseBlackAndWhite(const PixelBuffer& from, const PixelBuffer& to, OperationEvents& events) {
    const int32_t last = 3 * (to.width - 1);
    events.initProgress(last);
    struct Share {
        int32_t dx, weight;
    };
    const Share below[] = {{-3, 3}, {0, 5}, {3, 1}};
    for (int32_t x = 0; x <= last; x += 3) {
        for (int32_t r = 0; r < to.height; ++r) {
            const int32_t g = from.at(x, r);
            int32_t e;
            if (g <= 128) {
                setGrey(&to.at(x, r), 0);
                e = g > 16 ? g : 0;
            } else {
                setGrey(&to.at(x, r), 255);
                e = 127 - g;
            }
            if (x < last - 3) {
                uint8_t* p = &from.at(x + 3, r);
                setGrey(p, clampByte(p[0] + 7 * e / 16));
            }
            if (r < to.height - 1)
                for (const Share& s : below)
                    if (0 < x + s.dx && x + s.dx < last) {
                        uint8_t* p = &from.at(x + s.dx, r + 1);
                        setGrey(p, clampByte(s.weight * e / 16 + p[0]));
                    }
        }
        events.progress(x);
    }
}

namespace {

// The described walk, column by column, the errors added into the source as they arise. It
// stops at the pixel for which the palette has no entry with the same pixels changed as the
// description, and handles a source that is the target itself (every error is then 0).
void diffusePaletteByColumns(const PixelBuffer& from, const PixelBuffer& to, NearestColorSearch& palette,
                             OperationEvents& events) {
    const int32_t last = 3 * (to.width - 1);
    for (int32_t x = 0; x <= last; x += 3) {
        for (int32_t r = 0; r < to.height; ++r) {
            const uint8_t* f = &from.at(x, r);
            const int32_t i = palette.closestIndex(f[2], f[1], f[0]);
            if (i == 0) throw Error::runtime(err::kSubscriptOutOfRange);
            const PaletteColor& chosen = palette.entry(i);
            uint8_t* t = &to.at(x, r);
            t[2] = chosen.red, t[1] = chosen.green, t[0] = chosen.blue;
            const int32_t e[3] = {f[0] - t[0], f[1] - t[1], f[2] - t[2]};
            if (std::abs(e[0]) + std::abs(e[1]) + std::abs(e[2]) < 4) continue;
            if (x < last - 3) {
                uint8_t* p = &from.at(x + 3, r);
                for (int c = 0; c < 3; ++c) p[c] = clampByte(p[c] + 7 * e[c] / 16);
            }
            // Of the three pixels of the next row only the one straight above has a weight
            // (4); the neighbours' weight of 0 leaves them as they are.
            if (r < to.height - 1 && 0 < x && x < last) {
                uint8_t* p = &from.at(x, r + 1);
                for (int c = 0; c < 3; ++c) p[c] = clampByte(p[c] + 4 * e[c] / 16);
            }
        }
        events.progress(x);
    }
}

// Pixel columns per strip of the palette walk: the pending shares of a strip (6 KB) stay in
// the first-level cache; narrower strips measured slower (more ramps of the skewed rows).
constexpr int32_t kPaletteStripColumns = kStripColumns;
// Storage rows walked together, each a column behind the one below it.
constexpr int32_t kSkewedRows = 8;

// One storage row of a strip on its way from left to right.
struct PaletteRowWalk {
    const PixelBuffer& from;
    const PixelBuffer& to;
    NearestColorSearch& palette;
    int16_t* above;  // per column of the strip: the share waiting for the next row
    int32_t c0, c1;  // the strip's columns
    int32_t r;
    int32_t left[3] = {0, 0, 0};  // the share of the pixel to the left

    void pixel(int32_t c) {
        const uint8_t* f = &from.at(3 * c, r);
        // The next pixel's colour before the shares reach it: usually in the same cell.
        if (c + 1 < c1) palette.prefetch(f[5], f[4], f[3]);
        int16_t* share = above + 3 * (c - c0);
        int32_t v[3];
        for (int ch = 0; ch < 3; ++ch) v[ch] = clampByte(clampByte(f[ch] + left[ch]) + share[ch]);
        PaletteColor chosen;
        if (!palette.closestColor(static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[0]),
                                  chosen))
            throw Error::runtime(err::kSubscriptOutOfRange);
        uint8_t* t = &to.at(3 * c, r);
        t[2] = chosen.red, t[1] = chosen.green, t[0] = chosen.blue;
        const int32_t e[3] = {v[0] - t[0], v[1] - t[1], v[2] - t[2]};
        const bool diffuses = std::abs(e[0]) + std::abs(e[1]) + std::abs(e[2]) >= 4;
        const bool toRight = diffuses && c + 1 < to.width - 1;
        const bool toAbove = diffuses && r + 1 < to.height && 0 < c && c < to.width - 1;
        for (int ch = 0; ch < 3; ++ch) {
            left[ch] = toRight ? 7 * e[ch] / 16 : 0;
            share[ch] = static_cast<int16_t>(toAbove ? 4 * e[ch] / 16 : 0);
        }
        if (toRight && c + 1 == c1) {
            uint8_t* next = &from.at(3 * c1, r);
            for (int ch = 0; ch < 3; ++ch) next[ch] = clampByte(next[ch] + left[ch]);
        }
    }
};

template <int32_t... k>
std::array<PaletteRowWalk, sizeof...(k)> makeWalks(const PixelBuffer& from, const PixelBuffer& to,
                                                   NearestColorSearch& palette, int16_t* above, int32_t c0, int32_t c1,
                                                   int32_t r0, std::integer_sequence<int32_t, k...>) {
    return {PaletteRowWalk{from, to, palette, above, c0, c1, r0 + k}...};
}

// The same result walking storage rows within strips of columns, so that memory is read in
// runs instead of one row apart at every step. A pixel's colour depends on the pixel to its
// left and the one below it in storage order, and of their shares it gets the left one's
// first and clamped before the one from below: the share from the left travels along the
// row, the share for the row above waits in `above` until that row gets there, and at a
// strip's right edge the share goes into the source as in the column walk, which is done
// with that pixel's strip before the next strip begins.
//
// A few rows go together, each one column behind the row below it: the pixels of one step
// depend on none of each other, so the processor works on them at once instead of waiting
// for each pixel's search before the next can begin.
void diffusePaletteByStrips(const PixelBuffer& from, const PixelBuffer& to, NearestColorSearch& palette,
                            OperationEvents& events) {
    std::vector<int16_t> above(3 * static_cast<size_t>(kPaletteStripColumns));
    forEachStrip(0, to.width, &events, [&](int32_t c0, int32_t c1) {
        std::fill(above.begin(), above.end(), int16_t{0});
        for (int32_t r0 = 0; r0 < to.height; r0 += kSkewedRows) {
            const int32_t rows = std::min(kSkewedRows, to.height - r0);
            std::array<PaletteRowWalk, kSkewedRows> walks = makeWalks(from, to, palette, above.data(), c0, c1, r0,
                                                                       std::make_integer_sequence<int32_t, kSkewedRows>());
            const int32_t steps = c1 - c0 + rows - 1;
            for (int32_t step = 0; step < steps; ++step)
                for (int32_t k = 0; k < rows; ++k) {
                    const int32_t c = c0 + step - k;
                    if (c >= c0 && c < c1) walks[k].pixel(c);
                }
        }
    }, kPaletteStripColumns);
}

}  // namespace

void diffusePalette(const PixelBuffer& from, const PixelBuffer& to, NearestColorSearch& palette,
                    OperationEvents& events) {
    events.initProgress(3 * (to.width - 1));
    if (from.bits == to.bits || !palette.answersEveryColour()) diffusePaletteByColumns(from, to, palette, events);
    else diffusePaletteByStrips(from, to, palette, events);
}

}  // namespace zorbel::imaging
