#pragma once
// The resource directory of a PE executable or library: every resource with its type, name,
// language and bytes, read from the file without running anything of it.
//
// The directory is a tree of three levels (type, name, language) whose nodes point at each
// other by offsets from the directory's start. A hostile file can make those offsets point
// past the end, back at a node on the path (a loop), deeper than three levels, or at one
// large node many times over; each of these ends the read with a failure instead of a crash
// or an endless walk.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorbel::pe {

// The standard resource types used here.
inline constexpr uint16_t kIconType = 3;
inline constexpr uint16_t kIconGroupType = 14;

// A resource type or name: a number, or a text (UTF-8, as the file stores it in UTF-16).
struct ResourceId {
    uint16_t number = 0;
    std::string name;
    bool isNumber() const { return name.empty(); }

    static ResourceId of(uint16_t n) { return ResourceId{n, {}}; }
    // A text of the form "#123" names the number 123, as resource lookups read it.
    static ResourceId parse(std::string_view text);
    // Numbers compare by value, names without letter case.
    bool matches(const ResourceId& other) const;
};

struct Resource {
    ResourceId type;
    ResourceId name;
    uint16_t language = 0;
    bool loadable = false;           // false when its data lies outside the file's sections
    std::span<const uint8_t> bytes;  // a view into the file's bytes
};

enum class ResourceStatus {
    Read,              // resources holds every resource (maybe none)
    NotExecutable,     // no PE image in the bytes, or its headers are damaged
    DamagedDirectory,  // the directory points outside itself, loops, nests too deep or is too large
};

struct ResourceTable {
    ResourceStatus status = ResourceStatus::NotExecutable;
    std::vector<Resource> resources;

    // The first resource of that type and name (any language), nullptr when there is none.
    const Resource* find(const ResourceId& type, const ResourceId& name) const;
    // The resources of one type in directory order.
    std::vector<const Resource*> ofType(const ResourceId& type) const;
};

// The bytes stay owned by the caller; the table's views point into them.
ResourceTable readResources(std::span<const uint8_t> file);

// The resources of a file, reading only its headers and its resource section (the rest of
// the file, its code above all, is never read). Resource data placed outside the resource
// section is listed as not loadable.
struct ResourceFile {
    bool readable = false;  // false when the file could not be opened or read
    ResourceTable table;
    std::vector<uint8_t> section;  // the bytes the table's views point into
};
ResourceFile readResourceFile(const std::filesystem::path& path);

}  // namespace zorbel::pe
