// Hive files of any bytes: parsing raises a clear error or gives a tree, and a parsed tree
// written and parsed again gives the same keys and values and the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/registry_tree.hpp"
#include "platform/registry/hive_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace detail = zorbel::registry::detail;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    detail::Key first;
    try {
        first = detail::parseHive(text, "input");
    } catch (const zorbel::Error&) {
        return 0;
    }
    const std::string written = detail::serializeHive(first);
    const detail::Key second = detail::parseHive(written, "written");  // must not raise
    zorbel::fuzz::requireSameTree(first, second);
    if (detail::serializeHive(second) != written) std::abort();
    return 0;
}
