// Feeds arbitrary bytes to the BMP header reader of GetBitmapInfoMain and, for inputs that
// start like a BMP file, to the DIB decoder behind it: negative and overflowing sizes must be
// reported or refused, never read outside the input or allocate without bound.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gdi/decoded_image.hpp"
#include "tools/bmp_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    if (zorbel::tools::readBmpHeader(bytes)) (void)zorbel::gdi::decodeBmp(bytes);
    return 0;
}
