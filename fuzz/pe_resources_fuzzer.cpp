// Feeds arbitrary bytes to the PE resource reader, in memory and as a file read section by
// section, and walks every icon group it finds to its icon images: hostile directories
// (loops, deep nesting, offsets past the end, huge counts) must end in a status, never a
// crash, a hang or a read outside the input.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "imaging/icon_group.hpp"
#include "platform/pe/resource_directory.hpp"

namespace {

void walkIconGroups(const zorbel::pe::ResourceTable& table) {
    using namespace zorbel;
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zorbel;
    walkIconGroups(pe::readResources(std::span<const uint8_t>(data, size)));
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("fuzz-pe-" + std::to_string(getpid()) + ".exe");
    static const bool removedAtExit = std::atexit([] { std::filesystem::remove(file); }) == 0;
    (void)removedAtExit;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const pe::ResourceFile read = pe::readResourceFile(file);
    walkIconGroups(read.table);
    return 0;
}
