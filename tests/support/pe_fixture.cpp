/*
 * Builds Windows PE images and icon bytes for resource tests. resourceSection groups the resources
 * into a type, name and language tree. SectionWriter lays that tree out as a .rsrc section: it
 * first sizes every region, then writes the directories level by level, putting name strings, data
 * entries and aligned data at cursors inside that layout. peFile wraps the section in a minimal
 * header, with an optional filler code section before it. iconImage, iconGroup and icoFile build
 * icon bitmaps and the group directory or .ico file that lists them.
 */
#include "tests/support/pe_fixture.hpp"

#include <algorithm>
#include <map>

namespace zorbel::testing {

namespace {

// These writes go to fixed offsets, so the vector must already be large enough.
void put16(PeBytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(PeBytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void append16(PeBytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void append32(PeBytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Named entries come first, then numbered ones in increasing order, as the format wants.
struct KeyOrder {
    // An empty name marks a numbered key. Names compare as strings and numbers by value, so
    // iterating a map gives the order the directory entries are written in.
    bool operator()(const PeKey& a, const PeKey& b) const {
        if (a.name.empty() != b.name.empty()) return !a.name.empty();
        return a.name.empty() ? a.number < b.number : a.name < b.name;
    }
};

using Languages = std::map<uint16_t, const PeBytes*>;
using Names = std::map<PeKey, Languages, KeyOrder>;
using Types = std::map<PeKey, Names, KeyOrder>;

// In a name field, this flag marks a string offset; in a target field, it marks a subdirectory
// offset.
constexpr uint32_t kDirectoryFlag = 0x80000000u;

// Holds the tree by reference, so the tree must outlive write(). Every offset it writes is
// relative to the section start; only the data pointers add rva_.
class SectionWriter {
public:
    SectionWriter(const Types& types, uint32_t rva) : types_(types), rva_(rva) {}

    PeBytes write() {
        layout();
        out_.assign(end_, 0);
        // The root directory sits at offset 0, and the name directories start right after it.
        size_t next = dirBytes(types_.size());
        std::vector<std::pair<size_t, const Names*>> names;
        // Writes the root's entries and collects the offset and map of each name directory it
        // points to; those directories are filled in below.
        writeDirectory(0, types_, next, [&](const Names& n) { return &n; }, names);
        // Language directories start after all the name directories. Each name directory moves
        // this cursor past the language directories it points to.
        size_t leafCursor = nameDirsEnd_;
        size_t dataCursor = dataStart_;
        for (auto& [at, n] : names) {
            std::vector<std::pair<size_t, const Languages*>> langs;
            size_t childCursor = leafCursor;
            writeDirectory(at, *n, childCursor, [&](const Languages& l) { return &l; }, langs);
            leafCursor = childCursor;
            // Each name's languages are written straight away, so data entries and data follow the
            // tree's iteration order.
            for (auto& [langAt, l] : langs) writeLanguages(langAt, *l, dataCursor);
        }
        return out_;
    }

private:
    // A 16-byte header plus 8 bytes an entry; for example, 3 entries take 40 bytes.
    static size_t dirBytes(size_t entries) { return 16 + 8 * entries; }

    // Lays out the regions in order: the root and name directories, the language directories, the
    // 16-byte data entries, the name strings, then the data. Data starts at the next multiple of
    // 8, and each blob is padded to 8. For one numbered type with one numbered name and one
    // language, that is 24 + 24 + 24 + 16 = 88, so data starts at 88.
    void layout() {
        size_t level1 = dirBytes(types_.size());
        size_t level2 = 0, leaves = 0, strings = 0;
        for (auto& [type, names] : types_) {
            level1 += dirBytes(names.size());
            // A name string takes a 2-byte length plus 2 bytes a character.
            strings += type.name.empty() ? 0 : 2 + 2 * type.name.size();
            for (auto& [name, langs] : names) {
                level2 += dirBytes(langs.size());
                leaves += 16 * langs.size();
                strings += name.name.empty() ? 0 : 2 + 2 * name.name.size();
            }
        }
        nameDirsEnd_ = level1;
        languageDirsEnd_ = level1 + level2;
        leavesEnd_ = languageDirsEnd_ + leaves;
        stringCursor_ = leavesEnd_;
        dataStart_ = (leavesEnd_ + strings + 7) & ~size_t{7};
        end_ = dataStart_;
        for (auto& [type, names] : types_)
            for (auto& [name, langs] : names)
                for (auto& [lang, bytes] : langs) end_ += (bytes->size() + 7) & ~size_t{7};
        leafCursor_ = languageDirsEnd_;
    }

    uint32_t keyField(const PeKey& key) {
        if (key.name.empty()) return key.number;
        const size_t at = stringCursor_;
        put16(out_, at, static_cast<uint32_t>(key.name.size()));
        // Each char is widened to 16 bits from its unsigned byte value.
        for (size_t i = 0; i < key.name.size(); ++i) put16(out_, at + 2 + 2 * i, static_cast<uint8_t>(key.name[i]));
        stringCursor_ += 2 + 2 * key.name.size();
        return kDirectoryFlag | static_cast<uint32_t>(at);
    }

    template <class Map, class Child, class Out>
    void writeDirectory(size_t at, const Map& entries, size_t& childCursor, Child child, Out& children) {
        size_t named = 0;
        for (auto& [key, value] : entries) named += key.name.empty() ? 0 : 1;
        put16(out_, at + 12, static_cast<uint32_t>(named));
        put16(out_, at + 14, static_cast<uint32_t>(entries.size() - named));
        size_t entry = at + 16;
        for (auto& [key, value] : entries) {
            auto* c = child(value);
            put32(out_, entry, keyField(key));
            put32(out_, entry + 4, kDirectoryFlag | static_cast<uint32_t>(childCursor));
            children.emplace_back(childCursor, c);
            childCursor += dirBytes(c->size());
            entry += 8;
        }
    }

    void writeLanguages(size_t at, const Languages& langs, size_t& dataCursor) {
        // Language keys are always numbers, so the named count at offset 12 keeps its zero fill.
        put16(out_, at + 14, static_cast<uint32_t>(langs.size()));
        size_t entry = at + 16;
        for (auto& [lang, bytes] : langs) {
            put32(out_, entry, lang);
            // Without the directory flag, this target points to a 16-byte data entry. That entry
            // holds the data's RVA, which is the section RVA plus the data's offset, followed by
            // its size.
            put32(out_, entry + 4, static_cast<uint32_t>(leafCursor_));
            put32(out_, leafCursor_, rva_ + static_cast<uint32_t>(dataCursor));
            put32(out_, leafCursor_ + 4, static_cast<uint32_t>(bytes->size()));
            std::copy(bytes->begin(), bytes->end(), out_.begin() + static_cast<std::ptrdiff_t>(dataCursor));
            // Each blob is padded to 8 bytes, as layout counted it.
            dataCursor += (bytes->size() + 7) & ~size_t{7};
            leafCursor_ += 16;
            entry += 8;
        }
    }

    const Types& types_;
    uint32_t rva_;
    PeBytes out_;
    size_t nameDirsEnd_ = 0, languageDirsEnd_ = 0, leavesEnd_ = 0, stringCursor_ = 0, dataStart_ = 0, end_ = 0;
    size_t leafCursor_ = 0;
};

}  // namespace

PeBytes resourceSection(const std::vector<PeResource>& resources, uint32_t sectionRva) {
    Types types;
    // A repeated type, name and language replaces the earlier entry. The stored pointers refer
    // into `resources`, which outlives the writer.
    for (const PeResource& r : resources) types[r.type][r.name][r.language] = &r.bytes;
    return SectionWriter(types, sectionRva).write();
}

PeBytes peFile(const std::vector<PeResource>& resources, bool is64Bit, uint32_t codeBytes) {
    constexpr uint32_t kRawStart = 0x200;
    auto align = [](uint32_t v, uint32_t to) { return (v + to - 1) & ~(to - 1); };
    // Code is padded to 0x200 in the file and to 0x1000 in memory from RVA 0x1000. For example,
    // 0x300 code bytes give codeRaw 0x400 and put the resources at 0x2000. With no code, the
    // resources sit at 0x1000.
    const uint32_t codeRaw = align(codeBytes, 0x200);
    const uint32_t sectionRva = 0x1000 + align(codeBytes, 0x1000);
    const PeBytes section = resourceSection(resources, sectionRva);
    const uint32_t rawSize = align(static_cast<uint32_t>(section.size()), 0x200);
    PeBytes file(kRawStart + codeRaw + rawSize, 0);
    file[0] = 'M', file[1] = 'Z';
    // Offset 0x3C holds the PE header's position. The signature at 0x40 is followed by two zero
    // bytes, then the COFF header at 0x44.
    put32(file, 0x3C, 0x40);
    file[0x40] = 'P', file[0x41] = 'E';
    const size_t coff = 0x44, optional = coff + 20;
    const uint16_t optionalSize = is64Bit ? 240 : 224;
    put16(file, coff, is64Bit ? 0x8664 : 0x14C);
    // The section count is two with code and one without.
    put16(file, coff + 2, codeBytes > 0 ? 2 : 1);
    put16(file, coff + 16, optionalSize);
    put16(file, coff + 18, 0x2102);
    // The optional header magic is 0x20B for PE32+ and 0x10B for PE32.
    put16(file, optional, is64Bit ? 0x20B : 0x10B);
    // The count field and the data directories sit at different offsets in the two optional header
    // layouts. Entry 2, 16 bytes into the directories, is the resource table.
    const size_t countField = is64Bit ? 108 : 92, directories = is64Bit ? 112 : 96;
    put32(file, optional + countField, 16);
    put32(file, optional + directories + 16, sectionRva);
    put32(file, optional + directories + 20, static_cast<uint32_t>(section.size()));
    size_t header = optional + optionalSize;
    auto addSection = [&](const char* name, uint32_t virtualSize, uint32_t rva, uint32_t raw, uint32_t rawOffset,
                          uint32_t flags) {
        // Both section names have five characters; the rest of the 8-byte name field stays zero.
        std::copy_n(name, 5, file.begin() + static_cast<std::ptrdiff_t>(header));
        put32(file, header + 8, virtualSize);
        put32(file, header + 12, rva);
        put32(file, header + 16, raw);
        put32(file, header + 20, rawOffset);
        put32(file, header + 36, flags);
        header += 40;
    };
    if (codeBytes > 0) {
        addSection(".text", codeBytes, 0x1000, codeRaw, kRawStart, 0x60000020);
        // The filler code bytes cycle through seven values starting at 0x90.
        for (uint32_t i = 0; i < codeBytes; ++i) file[kRawStart + i] = static_cast<uint8_t>(0x90 + i % 7);
    }
    addSection(".rsrc", static_cast<uint32_t>(section.size()), sectionRva, rawSize, kRawStart + codeRaw, 0x40000040);
    // The resource bytes go right after the padded code in the file.
    std::copy(section.begin(), section.end(), file.begin() + kRawStart + codeRaw);
    return file;
}

// Reads the width, the bit count and the halved height from each image's bitmap header. Each image
// becomes a type 3 resource, numbered from firstNumber. The directory becomes one type 14 resource
// named `group`, and every resource gets language 0x409. Each directory entry ends with the
// image's resource number.
std::vector<PeResource> iconGroup(PeKey group, const std::vector<PeBytes>& images, uint16_t firstNumber) {
    std::vector<PeResource> out;
    PeBytes directory;
    append16(directory, 0), append16(directory, 1), append16(directory, static_cast<uint32_t>(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        const PeBytes& image = images[i];
        // The stored height covers both the colour rows and the mask, so it is halved.
        const uint32_t width = image[4] | (image[5] << 8), height = (image[8] | (image[9] << 8)) / 2;
        const uint32_t bits = image[14] | (image[15] << 8);
        directory.push_back(static_cast<uint8_t>(width)), directory.push_back(static_cast<uint8_t>(height));
        // The colour count byte is 2 for 1-bit images, 16 for 4-bit images, and 0 otherwise.
        directory.push_back(bits == 1 ? 2 : bits == 4 ? 16 : 0), directory.push_back(0);
        append16(directory, 1), append16(directory, bits);
        append32(directory, static_cast<uint32_t>(image.size()));
        append16(directory, firstNumber + static_cast<uint32_t>(i));
        out.push_back({PeKey::of(3), PeKey::of(static_cast<uint16_t>(firstNumber + i)), 0x409, image});
    }
    out.push_back({PeKey::of(14), std::move(group), 0x409, std::move(directory)});
    return out;
}

// Builds a bitmap with a doubled height field: the header, then a palette for 8 bits or fewer,
// then colour rows and 1-bit mask rows, each row padded to 4 bytes. For 16x16 at 4 bits, that is
// 16 palette entries, colour rows of 8 bytes and mask rows of 4, for 40 + 64 + 12 * 16 = 296
// bytes.
PeBytes iconImage(int width, int height, int bitCount, uint32_t seed) {
    const uint32_t colors = bitCount <= 8 ? 1u << bitCount : 0;
    const size_t colorRow = (static_cast<size_t>(width) * bitCount + 31) / 32 * 4;
    const size_t maskRow = (static_cast<size_t>(width) + 31) / 32 * 4;
    PeBytes image(40 + 4 * colors + (colorRow + maskRow) * static_cast<size_t>(height), 0);
    put32(image, 0, 40), put32(image, 4, static_cast<uint32_t>(width)), put32(image, 8, 2u * height);
    put16(image, 12, 1), put16(image, 14, static_cast<uint32_t>(bitCount));
    // The palette colours are derived from the seed and kept to 24 bits.
    for (uint32_t c = 0; c < colors; ++c) put32(image, 40 + 4 * c, (c * 0x00123457u + seed) & 0xFFFFFF);
    // The pixel bytes come from a linear congruential sequence started from the seed, so different
    // seeds give different pictures.
    uint32_t state = seed * 2654435761u + 1;
    const size_t pixels = 40 + 4 * colors;
    for (size_t i = 0; i < colorRow * static_cast<size_t>(height); ++i) {
        state = state * 1103515245u + 12345u;
        image[pixels + i] = static_cast<uint8_t>(state >> 16);
    }
    const size_t mask = pixels + colorRow * static_cast<size_t>(height);
    for (int row = 0; row < height; ++row)      // stored bottom-up: the top rows come last
        for (int col = 0; col < width; ++col) {
            // Rows from height - height/2 up form the picture's top half, so the mask covers the
            // top-left quarter. At 16x16, that is rows 8 to 15 and columns 0 to 7, with the
            // leftmost pixel in a byte's high bit.
            const bool transparent = row >= height - height / 2 && col < width / 2;
            if (transparent) image[mask + static_cast<size_t>(row) * maskRow + col / 8] |= uint8_t(0x80 >> (col % 8));
        }
    return image;
}

// Uses the same entry fields as iconGroup, except that each entry ends with a 4-byte file offset.
// The images follow the 6-byte header and the 16-byte entries in order, so the first offset is 6 +
// 16 * count.
PeBytes icoFile(const std::vector<PeBytes>& images) {
    PeBytes file;
    append16(file, 0), append16(file, 1), append16(file, static_cast<uint32_t>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const PeBytes& image : images) {
        const uint32_t width = image[4] | (image[5] << 8), height = (image[8] | (image[9] << 8)) / 2;
        // The bit count is read from its low byte only.
        const uint32_t bits = image[14];
        file.push_back(static_cast<uint8_t>(width)), file.push_back(static_cast<uint8_t>(height));
        file.push_back(bits == 1 ? 2 : bits == 4 ? 16 : 0), file.push_back(0);
        append16(file, 1), append16(file, bits);
        append32(file, static_cast<uint32_t>(image.size())), append32(file, offset);
        offset += static_cast<uint32_t>(image.size());
    }
    for (const PeBytes& image : images) file.insert(file.end(), image.begin(), image.end());
    return file;
}

}  // namespace zorbel::testing
