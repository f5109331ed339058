/*
 * Reads the three-level resource tree of a PE file and flattens it into a list of Resource
 * records, each carrying the type, name and language met on the way to it. DirectoryWalker
 * recurses from the root node and throws DamagedDirectory on an offset past the directory span, a
 * node already on the current path, a fourth level, or too many entries or resources; the free
 * walk() turns that throw into a status. A Resolver decides where each resource's bytes come from:
 * readResources maps RVAs through the whole image, while readResourceFile reads only the headers
 * and the resource section and resolves only inside that one section.
 */
#include "platform/pe/resource_directory.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <optional>

#include "frame/text.hpp"
#include "platform/pe/pe_image.hpp"
#include "platform/pe/span_reader.hpp"

namespace zorbel::pe {

namespace {

// In an entry's second field the high bit marks a subdirectory offset rather than a data entry
// offset.
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
// In an entry's first field the high bit marks an offset to a length-prefixed UTF-16 name rather
// than a numeric ID.
constexpr uint32_t kNameFlag = 0x80000000u;
constexpr size_t kNodeHeaderBytes = 16;
constexpr size_t kEntryBytes = 8;
constexpr size_t kDataEntryBytes = 16;
constexpr int kLevels = 3;  // type, name, language
// Far more than any real file holds; a few nodes pointing at one large node many times would
// otherwise multiply into billions of entries.
constexpr size_t kMaxResources = 1u << 20;
// Bounds the work of a tree whose branches reach the same node many times, which the loop check on
// open_ allows.
constexpr size_t kMaxEntriesVisited = 1u << 22;

struct DamagedDirectory {};

// What is read first of a file: every header of the files programs are built into.
constexpr uint64_t kHeaderProbeBytes = 64 * 1024;
// A file whose headers lie beyond the probe is read whole up to this size.
constexpr uint64_t kMaxWholeFileBytes = uint64_t{1} << 30;

class DirectoryWalker {
public:
    // Where the data of a resource lies: the bytes at [rva, rva + length), or nullopt.
    using Resolver = std::function<std::optional<std::span<const uint8_t>>(uint32_t rva, uint32_t length)>;

    DirectoryWalker(Resolver resolve, std::span<const uint8_t> directory)
        : resolve_(std::move(resolve)), directory_(directory) {}

    // A node is a 16-byte header whose 16-bit fields at 12 and 14 count its named and numbered
    // entries; the 8-byte entries follow it directly.
    void walk(uint32_t node, int level, Resource& path) {
        if (level >= kLevels) throw DamagedDirectory{};
        // open_ holds only the nodes on the current path, so a node reached again from another
        // branch is walked again; only a true loop is refused here.
        if (std::find(open_.begin(), open_.end(), node) != open_.end()) throw DamagedDirectory{};
        auto named = readU16(directory_, uint64_t{node} + 12);
        auto numbered = readU16(directory_, uint64_t{node} + 14);
        if (!named || !numbered) throw DamagedDirectory{};
        const uint64_t count = uint64_t{*named} + *numbered;
        const uint64_t first = uint64_t{node} + kNodeHeaderBytes;
        // Once the whole entry array lies inside the directory, visitEntry may dereference its two
        // reads without checks.
        if (first + count * kEntryBytes > directory_.size()) throw DamagedDirectory{};
        open_.push_back(node);
        for (uint64_t i = 0; i < count; ++i) visitEntry(first + i * kEntryBytes, level, path);
        open_.pop_back();
    }

    std::vector<Resource> take() { return std::move(found_); }

private:
    void visitEntry(uint64_t at, int level, Resource& path) {
        if (++visited_ > kMaxEntriesVisited) throw DamagedDirectory{};
        const uint32_t id = *readU32(directory_, at);
        const uint32_t target = *readU32(directory_, at + 4);
        // A numbered entry keeps the low 16 bits of its ID.
        ResourceId key = (id & kNameFlag) ? ResourceId{0, nameAt(id & ~kNameFlag)} : ResourceId::of(uint16_t(id));
        if (level == 0) path.type = std::move(key);
        else if (level == 1) path.name = std::move(key);
        else path.language = key.number;
        // path is shared and overwritten level by level; addData copies it, so each resource keeps
        // the type and name of the branch it was reached through.
        if (target & kSubdirectoryFlag) walk(target & ~kSubdirectoryFlag, level + 1, path);
        else addData(target, path);
    }

    std::string nameAt(uint32_t offset) const {
        auto length = readU16(directory_, offset);
        // The length counts 16-bit units, so the bounds check covers the 2-byte length field plus
        // 2 bytes per unit before any unit is read.
        if (!length || uint64_t{offset} + 2 + uint64_t{*length} * 2 > directory_.size()) throw DamagedDirectory{};
        std::u32string units;
        for (uint32_t i = 0; i < *length; ++i) units.push_back(*readU16(directory_, uint64_t{offset} + 2 + 2 * i));
        std::string name = text::encodeUtf8(units);
        // isNumber() means an empty name, so a named entry whose name is empty would otherwise
        // read as the number 0.
        return name.empty() ? std::string("\"\"") : name;  // an empty name must not read as a number
    }

    void addData(uint32_t offset, const Resource& path) {
        if (uint64_t{offset} + kDataEntryBytes > directory_.size()) throw DamagedDirectory{};
        if (found_.size() >= kMaxResources) throw DamagedDirectory{};
        Resource r = path;
        // A data entry starts with the data's RVA and then its size.
        auto bytes = resolve_(*readU32(directory_, offset), *readU32(directory_, uint64_t{offset} + 4));
        // Data the resolver cannot place does not end the walk; the resource is listed with
        // loadable false and empty bytes.
        r.loadable = bytes.has_value();
        if (bytes) r.bytes = *bytes;
        found_.push_back(std::move(r));
    }

    Resolver resolve_;
    std::span<const uint8_t> directory_;
    std::vector<uint32_t> open_;  // the nodes on the path from the root
    std::vector<Resource> found_;
    size_t visited_ = 0;
};

}  // namespace

ResourceId ResourceId::parse(std::string_view text) {
    // "#123" gives the number 123; "#", "#12a" and "#65536" stay texts, taken as they stand.
    if (text.size() > 1 && text[0] == '#') {
        uint32_t value = 0;
        auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size() && value <= 0xFFFF)
            return ResourceId::of(static_cast<uint16_t>(value));
    }
    return ResourceId{0, std::string(text)};
}

bool ResourceId::matches(const ResourceId& other) const {
    // A number never matches a name, even when the name reads "#3".
    if (isNumber() != other.isNumber()) return false;
    return isNumber() ? number == other.number : text::equalsNoCase(name, other.name);
}

const Resource* ResourceTable::find(const ResourceId& type, const ResourceId& name) const {
    for (const Resource& r : resources)
        if (r.type.matches(type) && r.name.matches(name)) return &r;
    return nullptr;
}

std::vector<const Resource*> ResourceTable::ofType(const ResourceId& type) const {
    std::vector<const Resource*> out;
    for (const Resource& r : resources)
        if (r.type.matches(type)) out.push_back(&r);
    return out;
}

namespace {

// Any DamagedDirectory throw discards everything found so far, so a damaged table never holds
// partial results.
ResourceTable walk(std::span<const uint8_t> directory, DirectoryWalker::Resolver resolve) {
    ResourceTable table;
    table.status = ResourceStatus::Read;
    DirectoryWalker walker(std::move(resolve), directory);
    Resource path;
    try {
        // The root node sits at the very start of the directory span.
        walker.walk(0, 0, path);
    } catch (const DamagedDirectory&) {
        table.status = ResourceStatus::DamagedDirectory;
        return table;
    }
    table.resources = walker.take();
    return table;
}

ResourceTable damaged() {
    ResourceTable table;
    table.status = ResourceStatus::DamagedDirectory;
    return table;
}

// Reads `length` bytes at `offset` of an open file; false when they are not all there.
bool readAt(std::ifstream& in, uint64_t offset, std::vector<uint8_t>& out, size_t length) {
    out.resize(length);
    in.seekg(static_cast<std::streamoff>(offset));
    // A short read leaves the stream in its failed state, which converts to false.
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(length)));
}

}  // namespace

ResourceTable readResources(std::span<const uint8_t> file) {
    std::optional<PeImage> image = readPeImage(file);
    // A default table carries the NotExecutable status.
    if (!image) return ResourceTable{};
    if (image->resourceRva == 0) return ResourceTable{ResourceStatus::Read, {}};
    // The span runs from the directory to the end of its section's raw data, so the tree's
    // offsets, relative to the directory start, index it directly.
    auto directory = image->bytesFrom(file, image->resourceRva);
    if (!directory) return damaged();
    // The resolver holds image and file by reference; it is only called during this walk.
    return walk(*directory, [&](uint32_t rva, uint32_t length) { return image->bytesAt(file, rva, length); });
}

ResourceFile readResourceFile(const std::filesystem::path& path) {
    ResourceFile result;
    // Opened at the end so tellg gives the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return result;
    const std::streamoff size = in.tellg();
    if (size < 0) return result;
    const auto fileSize = static_cast<uint64_t>(size);
    std::vector<uint8_t> start;
    // Reads min(fileSize, 64 KiB), so a small file is already whole after this read.
    if (!readAt(in, 0, start, static_cast<size_t>(std::min<uint64_t>(fileSize, kHeaderProbeBytes)))) return result;
    result.readable = true;
    std::optional<PeImage> image = readPeImage(start, fileSize);
    if (!image) {
        // Headers beyond the probe (or no PE file at all): the whole file decides.
        if (fileSize <= kHeaderProbeBytes || fileSize > kMaxWholeFileBytes) return result;
        if (!readAt(in, 0, result.section, static_cast<size_t>(fileSize))) return result.readable = false, result;
        result.table = readResources(result.section);
        return result;
    }
    // The comma expression stores the table and then returns result.
    if (image->resourceRva == 0) return result.table = ResourceTable{ResourceStatus::Read, {}}, result;
    const Section* section = image->sectionOf(image->resourceRva);
    // rawSize is already clipped to the file size; a directory RVA in no section's raw data counts
    // as a damaged directory.
    if (!section || section->rawSize > kMaxWholeFileBytes) return result.table = damaged(), result;
    if (!readAt(in, section->rawOffset, result.section, section->rawSize)) return result.readable = false, result;
    const Section placed = *section;
    std::span<const uint8_t> bytes = result.section;
    // The directory's offset inside the section read; sectionOf guarantees it lies within rawSize.
    const uint32_t skip = image->resourceRva - placed.virtualAddress;
    // Only the resource section is read: data placed in another section counts as not loadable.
    result.table = walk(bytes.subspan(skip), [bytes, placed](uint32_t rva, uint32_t length) {
        std::optional<std::span<const uint8_t>> out;
        // Written with differences so no sum can overflow: with virtualAddress 0x3000 and 0x800
        // bytes read, rva 0x3700 leaves 0x100 bytes, so length 0x200 gives nullopt and the
        // resource is not loadable.
        if (rva >= placed.virtualAddress && rva - placed.virtualAddress <= bytes.size() &&
            length <= bytes.size() - (rva - placed.virtualAddress))
            out = bytes.subspan(rva - placed.virtualAddress, length);
        return out;
    });
    return result;
}

}  // namespace zorbel::pe
