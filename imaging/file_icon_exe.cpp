// FileIcon: loading one icon group of an executable or library.

#include "imaging/file_icon.hpp"
#include "imaging/icon_group.hpp"
#include "platform/pe/resource_directory.hpp"

namespace zorbel::imaging {

namespace {

const pe::Resource& findGroup(const pe::ResourceTable& table, const pe::ResourceId& name) {
    // Throws a cannot-find error when no group has this name, and a cannot-load error when the
    // group exists but is not loadable.
    const pe::Resource* group = table.find(pe::ResourceId::of(pe::kIconGroupType), name);
    if (!group) throw fileIconError(icon_error::kCannotFindResource, "Can't find resource.");
    if (!group->loadable) throw fileIconError(icon_error::kCannotLoadResource, "Can't load resource.");
    return *group;
}

// The image of one group entry; false when it cannot be found, loaded or has the wrong size.
bool readGroupImage(const pe::ResourceTable& table, const IconGroupEntry& member, IconImage& out) {
    // The image is looked up as an icon resource, using the number the group entry gives.
    const pe::Resource* icon = table.find(pe::ResourceId::of(pe::kIconType), pe::ResourceId::of(member.resourceNumber));
    if (!icon || !icon->loadable) return false;
    // The size must match the group's bytesInRes exactly, so each stored entry describes its own
    // image bytes.
    if (icon->bytes.empty() || icon->bytes.size() != member.entry.bytesInRes) return false;
    out.assign(icon->bytes.begin(), icon->bytes.end());
    return true;
}

}  // namespace

bool FileIcon::LoadIconFromEXE(std::string sFile, int32_t lpID, std::string lpName) {
    // Clears the previous icon before reading, so a throw below leaves it cleared rather than half
    // loaded.
    clear(sFile);
    const pe::ResourceFile file = pe::readResourceFile(sFile);
    const pe::ResourceTable& table = file.table;
    if (!file.readable || table.status == pe::ResourceStatus::NotExecutable)
        throw fileIconError(icon_error::kCannotLoadLibrary, "Can't load library.");

    pe::ResourceId name;
    if (lpID != 0) {
        resourceId_ = Variant::longValue(lpID);
        // Ids from 1 to 0xFFFF are numeric; any other non-zero id becomes a name, so -5 becomes
        // "#-5" and 70000 becomes "#70000".
        name = lpID > 0 && lpID <= 0xFFFF ? pe::ResourceId::of(static_cast<uint16_t>(lpID))
                                          : pe::ResourceId{0, "#" + std::to_string(lpID)};
    } else {
        resourceId_ = Variant(lpName);
        name = pe::ResourceId::parse(lpName);
    }
    const pe::Resource& groupResource = findGroup(table, name);
    std::optional<IconGroup> group = parseIconGroup(groupResource.bytes);
    if (!group) throw fileIconError(icon_error::kCannotLoadResource, "Can't load resource.");
    data_.header = group->header;
    // A count below 1 returns false, with the header stored and no entries or images.
    if (group->header.count < 1) return false;

    // Offsets are assigned as if the images followed the directory back to back in an icon file.
    // Example: with two entries the first image starts at 6 + 32 = 38.
    uint64_t offset = kIconHeaderBytes + kIconEntryBytes * group->entries.size();
    bool failed = false;
    for (const IconGroupEntry& member : group->entries) {
        IconDirEntry entry = member.entry;
        entry.imageOffset = static_cast<uint32_t>(offset);
        offset += entry.bytesInRes;
        data_.entries.push_back(entry);
        IconImage image;
        // After the first failure the remaining images are not read, but an entry and an image are
        // still pushed for each member, so the two lists stay the same length.
        if (!failed && !readGroupImage(table, member, image)) failed = true;
        data_.images.push_back(std::move(image));
    }
    if (failed) {
        // Any failed image clears everything loaded so far before the throw.
        clear(sFile);
        throw fileIconError(icon_error::kBadResourceBits, "Failed to read bitmap bits from resource.");
    }
    return true;
}

}  // namespace zorbel::imaging
