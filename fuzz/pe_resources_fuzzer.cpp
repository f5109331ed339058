// Feeds arbitrary bytes to the PE resource reader and walks every icon group it finds to its
// icon images: hostile directories (loops, deep nesting, offsets past the end, huge counts)
// must end in a status, never a crash, a hang or a read outside the input.

#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/icon_group.hpp"
#include "platform/pe/resource_directory.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zorbel;
    const pe::ResourceTable table = pe::readResources(std::span<const uint8_t>(data, size));
    for (const pe::Resource* group : table.ofType(pe::ResourceId::of(pe::kIconGroupType))) {
        if (!group->loadable) continue;
        auto parsed = imaging::parseIconGroup(group->bytes);
        if (!parsed) continue;
        for (const imaging::IconGroupEntry& member : parsed->entries) {
            const pe::Resource* icon =
                table.find(pe::ResourceId::of(pe::kIconType), pe::ResourceId::of(member.resourceNumber));
            if (icon && icon->loadable && !icon->bytes.empty()) (void)icon->bytes.back();
        }
    }
    return 0;
}
