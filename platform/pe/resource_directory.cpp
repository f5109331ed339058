#include "platform/pe/resource_directory.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

#include "frame/text.hpp"
#include "platform/pe/pe_image.hpp"
#include "platform/pe/span_reader.hpp"

namespace zorbel::pe {

namespace {

constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr uint32_t kNameFlag = 0x80000000u;
constexpr size_t kNodeHeaderBytes = 16;
constexpr size_t kEntryBytes = 8;
constexpr size_t kDataEntryBytes = 16;
constexpr int kLevels = 3;  // type, name, language
// Far more than any real file holds; a few nodes pointing at one large node many times would
// otherwise multiply into billions of entries.
constexpr size_t kMaxResources = 1u << 20;
constexpr size_t kMaxEntriesVisited = 1u << 22;

struct DamagedDirectory {};

class DirectoryWalker {
public:
    DirectoryWalker(std::span<const uint8_t> file, const PeImage& image, std::span<const uint8_t> directory)
        : file_(file), image_(image), directory_(directory) {}

    void walk(uint32_t node, int level, Resource& path) {
        if (level >= kLevels) throw DamagedDirectory{};
        if (std::find(open_.begin(), open_.end(), node) != open_.end()) throw DamagedDirectory{};
        auto named = readU16(directory_, uint64_t{node} + 12);
        auto numbered = readU16(directory_, uint64_t{node} + 14);
        if (!named || !numbered) throw DamagedDirectory{};
        const uint64_t count = uint64_t{*named} + *numbered;
        const uint64_t first = uint64_t{node} + kNodeHeaderBytes;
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
        ResourceId key = (id & kNameFlag) ? ResourceId{0, nameAt(id & ~kNameFlag)} : ResourceId::of(uint16_t(id));
        if (level == 0) path.type = std::move(key);
        else if (level == 1) path.name = std::move(key);
        else path.language = key.number;
        if (target & kSubdirectoryFlag) walk(target & ~kSubdirectoryFlag, level + 1, path);
        else addData(target, path);
    }

    std::string nameAt(uint32_t offset) const {
        auto length = readU16(directory_, offset);
        if (!length || uint64_t{offset} + 2 + uint64_t{*length} * 2 > directory_.size()) throw DamagedDirectory{};
        std::u32string units;
        for (uint32_t i = 0; i < *length; ++i) units.push_back(*readU16(directory_, uint64_t{offset} + 2 + 2 * i));
        std::string name = text::encodeUtf8(units);
        return name.empty() ? std::string("\"\"") : name;  // an empty name must not read as a number
    }

    void addData(uint32_t offset, const Resource& path) {
        if (uint64_t{offset} + kDataEntryBytes > directory_.size()) throw DamagedDirectory{};
        if (found_.size() >= kMaxResources) throw DamagedDirectory{};
        Resource r = path;
        auto bytes = image_.bytesAt(file_, *readU32(directory_, offset), *readU32(directory_, uint64_t{offset} + 4));
        r.loadable = bytes.has_value();
        if (bytes) r.bytes = *bytes;
        found_.push_back(std::move(r));
    }

    std::span<const uint8_t> file_;
    const PeImage& image_;
    std::span<const uint8_t> directory_;
    std::vector<uint32_t> open_;  // the nodes on the path from the root
    std::vector<Resource> found_;
    size_t visited_ = 0;
};

}  // namespace

ResourceId ResourceId::parse(std::string_view text) {
    if (text.size() > 1 && text[0] == '#') {
        uint32_t value = 0;
        auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), value);
        if (ec == std::errc() && end == text.data() + text.size() && value <= 0xFFFF)
            return ResourceId::of(static_cast<uint16_t>(value));
    }
    return ResourceId{0, std::string(text)};
}

bool ResourceId::matches(const ResourceId& other) const {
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

ResourceTable readResources(std::span<const uint8_t> file) {
    ResourceTable table;
    std::optional<PeImage> image = readPeImage(file);
    if (!image) return table;
    table.status = ResourceStatus::Read;
    if (image->resourceRva == 0) return table;
    auto directory = image->bytesFrom(file, image->resourceRva);
    if (!directory) {
        table.status = ResourceStatus::DamagedDirectory;
        return table;
    }
    DirectoryWalker walker(file, *image, *directory);
    Resource path;
    try {
        walker.walk(0, 0, path);
    } catch (const DamagedDirectory&) {
        table.status = ResourceStatus::DamagedDirectory;
        return table;
    }
    table.resources = walker.take();
    return table;
}

}  // namespace zorbel::pe
