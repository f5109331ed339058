#pragma once
// The error-diffusion loops of BlackAndWhite and ApplyPalette. Each pixel's error goes to
// pixels visited later in the described order: column by column, storage rows from 0 up
// within a column. BlackAndWhite walks that order; ApplyPalette gives the same bytes with a
// walk along storage rows in strips of columns (see error_diffusion.cpp). The source (`from`)
// receives the diffused errors; the target (`to`) the chosen colours. Both raise
// InitProgress(3 x (Width - 1)) and Progress per column; the caller copies the target back
// and raises Complete.

#include "imaging/nearest_color.hpp"
#include "imaging/operation_events.hpp"
#include "imaging/pixel_buffer.hpp"

namespace zorbel::imaging {

// `from` is grey already (blue = green = red); only its blue byte is read.
void diffuseBlackAndWhite(const PixelBuffer& from, const PixelBuffer& to, OperationEvents& events);

// Raises subscript out of range (9) at a pixel for which the palette has no entry, with the
// pixels before it in the described order done and the later ones untouched. The source may
// be the target itself.
void diffusePalette(const PixelBuffer& from, const PixelBuffer& to, NearestColorSearch& palette,
                    OperationEvents& events);

}  // namespace zorbel::imaging
