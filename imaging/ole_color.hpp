#pragma once
// Colour values as hosts hand them over: 0x00BBGGRR for a plain colour, 0x800000nn for the
// system colour nn, 0x01/0x02 in the high byte for palette colours.

#include <cstdint>

#include "platform/gdi/types.hpp"

namespace zorbel::imaging {

// The plain RGB value of a host colour without a palette: system colours through the current
// scheme, palette-relative colours (0x02) by their RGB part; -1 (0xFFFFFFFF) for a value that
// names no colour here (an unknown system colour, a palette index, another high byte).
gdi::ColorRef translateOleColor(int32_t color);

}  // namespace zorbel::imaging
