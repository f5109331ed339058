// Feeds arbitrary bytes to the icon file reader, then decodes each image it finds and writes
// the icon back: every input must load or fail with a status, the written file must read back
// to the same directory and images, and nothing may read outside the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "imaging/icon_format.hpp"
#include "imaging/icon_image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zorbel::imaging;
    std::span<const uint8_t> bytes(data, size);
    (void)looksLikeIconFile(bytes, size);
    IconFileData icon;
    if (readIconFile(bytes, icon) != IconReadStatus::Read) return 0;
    for (size_t i = 0; i < icon.images.size(); ++i) {
        (void)geometryOf(icon.images[i], icon.entries[i]);
        (void)storedBitsPerPixel(icon.images[i]);
        (void)decodeIconImage(icon.images[i]);
    }
    const std::string written = writeIconFile(icon);
    IconFileData again;
    const auto* raw = reinterpret_cast<const uint8_t*>(written.data());
    if (readIconFile(std::span<const uint8_t>(raw, written.size()), again) != IconReadStatus::Read ||
        again.entries != icon.entries || again.images != icon.images)
        std::abort();
    return 0;
}
