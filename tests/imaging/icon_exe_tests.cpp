/*
 * Tests loading icon groups out of 32- and 64-bit executables built from resource fixtures, saving
 * such a group as an icon file, and the errors raised for broken or missing resources. The fixture
 * writes each executable to its own numbered file in a temporary folder, so one test can hold
 * several. Image offsets read from an executable are those an icon file of the same images would
 * have, which lets a loaded group be saved and compared byte for byte with icoFile.
 */
#include <gtest/gtest.h>

#include "imaging/file_icon.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/pe_fixture.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::imaging {
namespace {

using zorbel::testing::errorOf;
using zorbel::testing::iconImage;
using zorbel::testing::PeBytes;
using zorbel::testing::PeKey;
using zorbel::testing::PeResource;

std::string asText(const PeBytes& b) { return std::string(b.begin(), b.end()); }

// Images of 744, 296 and 2216 bytes.
std::vector<PeBytes> threeImages() { return {iconImage(32, 32, 4, 1), iconImage(16, 16, 4, 2), iconImage(32, 32, 8, 3)}; }

class IconsFromExecutables : public ::testing::Test {
protected:
    // files_ gives each call a fresh name: file1.exe, file2.exe and so on.
    std::string write(const std::vector<PeResource>& resources, bool is64 = false) {
        const std::string path = (folder_ / ("file" + std::to_string(++files_) + ".exe")).string();
        zorbel::testing::writeFile(path, asText(zorbel::testing::peFile(resources, is64)));
        return path;
    }
    // a is taken by value, so the caller's list is not changed by the append.
    static std::vector<PeResource> join(std::vector<PeResource> a, const std::vector<PeResource>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    zorbel::testing::TempFolder folder_;
    int files_ = 0;
};

TEST_F(IconsFromExecutables, NumberedAndNamedGroupsLoadWithFileOffsets) {
    // Every check runs once against a 32-bit and once against a 64-bit executable.
    for (bool is64 : {false, true}) {
        const auto resources = join(zorbel::testing::iconGroup(PeKey::of(1), threeImages(), 1),
                                    zorbel::testing::iconGroup(PeKey::named("MAINICON"), {iconImage(48, 48, 24, 9)}, 10));
        const std::string exe = write(resources, is64);
        auto icon = makeRef<FileIcon>();
        ASSERT_TRUE(icon->LoadIconFromEXE(exe, 1, ""));
        EXPECT_EQ(icon->ResourceID().type(), VarType::Long);
        EXPECT_EQ(icon->ResourceID().toLong(), 1);
        EXPECT_EQ(icon->Filename(), exe);
        ASSERT_EQ(icon->ImageCount(), 3);
        // Offsets are icon-file positions: 6 header bytes + 3 entries of 16 = 54, then 54 + 744 =
        // 798 and 798 + 296 = 1094.
        const uint32_t offsets[] = {54, 798, 1094}, sizes[] = {744, 296, 2216};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(icon->data().entries[i].imageOffset, offsets[i]);
            EXPECT_EQ(icon->data().entries[i].bytesInRes, sizes[i]);
            EXPECT_EQ(icon->data().images[i], threeImages()[i]);
        }
        // Saved, the group is an icon file that loads back to the same images.
        const std::string ico = (folder_ / "group.ico").string();
        ASSERT_TRUE(icon->SaveIcon(ico));
        auto reloaded = makeRef<FileIcon>();
        ASSERT_TRUE(reloaded->LoadIcon(ico));
        EXPECT_EQ(reloaded->data().images, icon->data().images);
        EXPECT_EQ(zorbel::testing::readFile(ico), asText(zorbel::testing::icoFile(threeImages())));

        // The resource is named MAINICON and requested in lower case, so the lookup ignores case,
        // while ResourceID keeps the requested spelling.
        ASSERT_TRUE(icon->LoadIconFromEXE(exe, 0, "mainicon"));
        EXPECT_EQ(icon->ResourceID().type(), VarType::String);
        EXPECT_EQ(icon->ResourceID().toString(), "mainicon");
        EXPECT_EQ(icon->ImageCount(), 1);
        EXPECT_EQ(icon->ImageWidth(1), 48);
        // A name of the form #1 selects numbered group 1.
        ASSERT_TRUE(icon->LoadIconFromEXE(exe, 0, "#1"));
        EXPECT_EQ(icon->ImageCount(), 3);
    }
}

TEST_F(IconsFromExecutables, AGroupWithoutImagesIsFalse) {
    // Six bytes: reserved 0, type 1 and an image count of 0.
    PeBytes emptyGroup = {0, 0, 1, 0, 0, 0};
    // Resource type 14 holds icon group directories; this group has id 5 and lists no images.
    const std::string exe = write({{PeKey::of(14), PeKey::of(5), 0x409, emptyGroup}});
    auto icon = makeRef<FileIcon>();
    EXPECT_FALSE(icon->LoadIconFromEXE(exe, 5, ""));
    EXPECT_EQ(icon->ImageCount(), 0);
}

TEST_F(IconsFromExecutables, FailuresRaiseTheirErrorsAndLeaveNoImages) {
    auto group = zorbel::testing::iconGroup(PeKey::of(1), threeImages(), 1);
    // Each variant breaks the same three-image group one way: one icon a byte short, one icon
    // resource removed, or the group directory cut to its header and two 14-byte entries while
    // still counting three.
    auto wrongSize = group;
    wrongSize[1].bytes.pop_back();  // icon 2 is a byte shorter than its group entry says
    auto missingIcon = group;
    missingIcon.erase(missingIcon.begin() + 2);
    auto shortGroup = group;
    shortGroup.back().bytes.resize(6 + 14 * 2);
    struct Case {
        const char* what;
        std::string file;
        int32_t id;
        int32_t error;
    };
    zorbel::testing::writeFile(folder_ / "text.exe", "MZ not really a program");
    const Case cases[] = {
        {"missing file", (folder_ / "none.exe").string(), 1, icon_error::kCannotLoadLibrary},
        {"not a PE file", (folder_ / "text.exe").string(), 1, icon_error::kCannotLoadLibrary},
        {"no such group", write(group), 2, icon_error::kCannotFindResource},
        {"group shorter than its entries", write(shortGroup), 1, icon_error::kCannotLoadResource},
        {"image of the wrong size", write(wrongSize), 1, icon_error::kBadResourceBits},
        {"image missing", write(missingIcon), 1, icon_error::kBadResourceBits},
    };
    for (const Case& c : cases) {
        auto icon = makeRef<FileIcon>();
        // The image added first shows that each failure also clears images the icon already held.
        icon->AddImage(16, 16, 16);
        EXPECT_EQ(errorOf([&] { icon->LoadIconFromEXE(c.file, c.id, ""); }), c.error) << c.what;
        EXPECT_EQ(icon->ImageCount(), 0) << c.what;
    }
}

}  // namespace
}  // namespace zorbel::imaging
