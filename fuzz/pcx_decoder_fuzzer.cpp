// Feeds arbitrary bytes to the PCX decoder: truncated data, run lengths that overrun a line,
// bytes per line that disagree with the width and absurd sizes must end in a status, with no
// allocation beyond what the data can fill and no read outside the input.

#include <cstddef>
#include <cstdint>
#include <span>

#include "tools/pcx_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)zorbel::tools::decodePcx(std::span<const uint8_t>(data, size));
    return 0;
}
