/*
 * Tests the PE resource reader on executables built by the test fixture. It covers lookup by
 * numbered and named type and name in 32- and 64-bit files, the parsing of resource ids, and
 * telling a file with no resources from one with no PE headers. It also covers the rejection of
 * damaged or hostile layouts, made by patching bytes at fixed offsets of the fixture's layout.
 * readResourceFile is checked to find the same resources from disk while keeping no more than the
 * resource section.
 */
#include <gtest/gtest.h>

#include "platform/pe/resource_directory.hpp"
#include "tests/support/pe_fixture.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::pe {
namespace {

using testing::PeBytes;
using testing::PeKey;
using testing::PeResource;

// Wraps the characters of a C string, without its terminator, as fixture bytes.
PeBytes bytesOf(const char* text) { return PeBytes(text, text + std::char_traits<char>::length(text)); }

// Four resources: two icon groups (one numbered, one named), a custom type with a name, and an
// icon; the language values are only compared back.
std::vector<PeResource> sampleResources() {
    return {{PeKey::of(kIconGroupType), PeKey::of(1), 0x409, bytesOf("group one")},
            {PeKey::of(kIconGroupType), PeKey::named("MAINICON"), 0x407, bytesOf("named group")},
            {PeKey::named("CUSTOM"), PeKey::of(7), 0, bytesOf("custom data")},
            {PeKey::of(kIconType), PeKey::of(1), 0x409, bytesOf("icon image")}};
}

std::string textOf(const Resource* r) { return r ? std::string(r->bytes.begin(), r->bytes.end()) : "<none>"; }

TEST(ResourceDirectory, FindsNumberedAndNamedResourcesIn32And64BitFiles) {
    for (bool is64 : {false, true}) {
        PeBytes file = testing::peFile(sampleResources(), is64);
        ResourceTable table = readResources(file);
        ASSERT_EQ(table.status, ResourceStatus::Read) << is64;
        EXPECT_EQ(table.resources.size(), 4u);
        EXPECT_EQ(textOf(table.find(ResourceId::of(kIconGroupType), ResourceId::of(1))), "group one");
        // Names match regardless of case: "mainicon" finds the group stored as MAINICON, and
        // "custom" with "#7" finds the custom resource.
        EXPECT_EQ(textOf(table.find(ResourceId::of(kIconGroupType), ResourceId::parse("mainicon"))), "named group");
        EXPECT_EQ(textOf(table.find(ResourceId::parse("custom"), ResourceId::parse("#7"))), "custom data");
        EXPECT_EQ(table.find(ResourceId::of(kIconGroupType), ResourceId::of(2)), nullptr);
        // ofType returns every resource of one type, here both icon groups.
        EXPECT_EQ(table.ofType(ResourceId::of(kIconGroupType)).size(), 2u);
        EXPECT_EQ(table.find(ResourceId::of(kIconGroupType), ResourceId::parse("MAINICON"))->language, 0x407);
    }
}

TEST(ResourceDirectory, ResourceIdsParseNumbersOnlyFromHashAndDigits) {
    EXPECT_TRUE(ResourceId::parse("#12").isNumber());
    EXPECT_EQ(ResourceId::parse("#12").number, 12);
    // Only '#' followed by digits within range gives a number; a bare '#', trailing letters,
    // digits without '#', a sign or the too large 70000 all stay non-numeric.
    for (const char* text : {"#", "#12a", "12", "#70000", "#-1", "NAME"})
        EXPECT_FALSE(ResourceId::parse(text).isNumber()) << text;
}

TEST(ResourceDirectory, FilesWithoutResourcesOrWithoutPeHeadersAreToldApart) {
    PeBytes empty = testing::peFile({});
    // An executable without resources reads successfully with an empty table; only bytes without
    // PE headers, or no bytes at all, give NotExecutable.
    EXPECT_EQ(readResources(empty).status, ResourceStatus::Read);
    EXPECT_TRUE(readResources(empty).resources.empty());
    PeBytes notPe = bytesOf("MZ just a DOS program, nothing else to see here........................");
    EXPECT_EQ(readResources(notPe).status, ResourceStatus::NotExecutable);
    EXPECT_EQ(readResources(PeBytes{}).status, ResourceStatus::NotExecutable);
}

// Offsets of the fixture's layout: the section's raw data at 0x200, the optional header at 0x58.
constexpr size_t kRaw = 0x200;
// Offset of the first section header, placed 224 bytes after the start of the optional header.
constexpr size_t kSectionHeader = 0x58 + 224;

// Writes v little-endian at the given offset: 0x80000000 becomes the bytes 00 00 00 80.
void put32(PeBytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One corruption: a label for the failure message, a patch applied to a fresh fixture, and the
// status the patch must produce.
struct Damage {
    const char* what;
    void (*apply)(PeBytes&);
    ResourceStatus expected;
};

TEST(ResourceDirectory, HostileDirectoriesFailClearly) {
    // kRaw + 16 is the first entry after the root directory's 16-byte header, with its name field
    // at +0 and its offset at +4, where the top bit marks a subdirectory. Damage to the headers or
    // the section table must give NotExecutable, and damage inside the resource tree must give
    // DamagedDirectory.
    const Damage cases[] = {
        {"root entry points back at the root", [](PeBytes& f) { put32(f, kRaw + 16 + 4, 0x80000000u); },
         ResourceStatus::DamagedDirectory},
        {"subdirectory past the end", [](PeBytes& f) { put32(f, kRaw + 16 + 4, 0x80FFFFF0u); },
         ResourceStatus::DamagedDirectory},
        {"entry count past the end", [](PeBytes& f) { f[kRaw + 14] = 0xFF, f[kRaw + 15] = 0xFF; },
         ResourceStatus::DamagedDirectory},
        {"name string past the end", [](PeBytes& f) { put32(f, kRaw + 16, 0x8000FFF0u); },
         ResourceStatus::DamagedDirectory},
        {"section raw data over the headers", [](PeBytes& f) { put32(f, kSectionHeader + 20, 0x10); },
         ResourceStatus::NotExecutable},
        {"section table past the end", [](PeBytes& f) { f[0x46] = 0xFF, f[0x47] = 0xFF; },
         ResourceStatus::NotExecutable},
        {"PE header offset past the end", [](PeBytes& f) { put32(f, 0x3C, 0xFFFFFFF0u); },
         ResourceStatus::NotExecutable},
        {"resource directory outside every section", [](PeBytes& f) { put32(f, 0x58 + 96 + 16, 0x7000); },
         ResourceStatus::DamagedDirectory},
    };
    // Each case patches its own fresh copy, so one corruption cannot hide or cause another.
    for (const Damage& d : cases) {
        PeBytes file = testing::peFile(sampleResources());
        d.apply(file);
        EXPECT_EQ(readResources(file).status, d.expected) << d.what;
    }
}

TEST(ResourceDirectory, DeepNestingAndAbsurdSectionsAreRefusedOrClipped) {
    // A language entry that points at a directory again (a fourth level).
    PeBytes file = testing::peFile({{PeKey::of(3), PeKey::of(1), 0, bytesOf("x")}});
    // The root header and entry, then the name header and entry, lead to the language directory.
    // The offset of its first entry is pointed, with the subdirectory bit, back at the name
    // directory at 16 + 8, which makes a fourth level.
    const size_t languageDir = kRaw + 16 + 8 + 16 + 8;
    put32(file, languageDir + 16 + 4, 0x80000000u | (16 + 8));
    EXPECT_EQ(readResources(file).status, ResourceStatus::DamagedDirectory);

    // A section that claims gigabytes of raw data is clipped to the file.
    PeBytes huge = testing::peFile(sampleResources());
    // Sets the section's raw data size to almost 4 GiB; the reader clips it to the file and still
    // finds all four resources.
    put32(huge, kSectionHeader + 16, 0xFFFFFF00u);
    EXPECT_EQ(readResources(huge).status, ResourceStatus::Read);
    EXPECT_EQ(readResources(huge).resources.size(), 4u);
}

TEST(ResourceDirectory, DataOutsideTheSectionsIsFoundButNotLoadable) {
    PeBytes file = testing::peFile({{PeKey::of(3), PeKey::of(1), 0, bytesOf("icon")}});
    // With one resource, the tree has three levels of a 16-byte header and one 8-byte entry each,
    // so the data entry starts here; its first field, the data address, is moved outside every
    // section.
    const size_t leaf = kRaw + 3 * (16 + 8);
    put32(file, leaf, 0x00FF0000u);
    ResourceTable table = readResources(file);
    ASSERT_EQ(table.resources.size(), 1u);
    EXPECT_FALSE(table.resources[0].loadable);
}

// Looks up a resource by its numeric type and by a name given as text, such as "#1" or "MAINICON".
std::string resourceText(const ResourceTable& table, uint16_t type, const std::string& name) {
    return textOf(table.find(ResourceId::of(type), ResourceId::parse(name)));
}

TEST(ResourceFile, ReadsOnlyHeadersAndTheResourceSectionAndFindsTheSame) {
    testing::TempFolder folder;
    struct Case {
        const char* what;
        PeBytes file;
        size_t mostBytesKept;
    };
    // A program whose headers lie beyond the first 64 KiB is read whole.
    PeBytes farHeaders = testing::peFile(sampleResources());
    // Inserting 70000 zero bytes after the DOS header pushes the headers beyond the first 64 KiB.
    // The PE header offset at 0x3C and the section's raw data pointer are moved by the same
    // amount, so the file stays well formed.
    farHeaders.insert(farHeaders.begin() + 0x40, 70000, 0);
    put32(farHeaders, 0x3C, 0x40 + 70000);
    put32(farHeaders, kSectionHeader + 70000 + 20, 0x200 + 70000);
    // mostBytesKept bounds the section bytes kept: the small resource section stays under 4096
    // bytes even behind 300 KiB of code, while the far-headers file may be kept whole.
    const Case cases[] = {{"resources only", testing::peFile(sampleResources()), 4096},
                          {"after 300 KiB of code", testing::peFile(sampleResources(), true, 300 * 1024), 4096},
                          {"headers far into the file", farHeaders, farHeaders.size()}};
    for (const Case& c : cases) {
        testing::writeFile(folder / "f.exe", std::string(c.file.begin(), c.file.end()));
        ResourceFile read = readResourceFile(folder / "f.exe");
        ASSERT_TRUE(read.readable) << c.what;
        ASSERT_EQ(read.table.status, ResourceStatus::Read) << c.what;
        EXPECT_EQ(read.table.resources.size(), 4u) << c.what;
        EXPECT_EQ(resourceText(read.table, kIconGroupType, "MAINICON"), "named group") << c.what;
        EXPECT_EQ(resourceText(read.table, kIconType, "#1"), "icon image") << c.what;
        EXPECT_LE(read.section.size(), c.mostBytesKept) << c.what;
    }
    // A missing file is not readable, while a readable file too short for PE headers gives
    // NotExecutable.
    EXPECT_FALSE(readResourceFile(folder / "missing.exe").readable);
    testing::writeFile(folder / "t.exe", "MZ too short");
    EXPECT_EQ(readResourceFile(folder / "t.exe").table.status, ResourceStatus::NotExecutable);
}

}  // namespace
}  // namespace zorbel::pe
