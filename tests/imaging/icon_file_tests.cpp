/*
 * Tests the icon model held by FileIcon: the directory entries and blank images AddImage makes,
 * the offsets that keep images back to back, and loading, checking and saving icon files. Entries
 * and images are parallel arrays in data(), and adding or removing recomputes offsets so images
 * follow the directory in order. A load succeeds, returns false for a file that is no icon, or
 * raises kLoadFailed with a reason and leaves no images. Saving writes a temporary file and
 * renames it over the target, so a failed save leaves what was there.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "imaging/file_icon.hpp"
#include "platform/os/fault_hooks.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/pe_fixture.hpp"
#include "tests/support/picture_fixtures.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::imaging {
namespace {

using zorbel::testing::errorOf;
using zorbel::testing::PeBytes;

std::string asText(const PeBytes& b) { return std::string(b.begin(), b.end()); }

// Returns the description of the Error the code raises, or an empty string when it raises none.
std::string descriptionOf(const std::function<void()>& code) {
    try {
        code();
    } catch (const Error& e) {
        return e.description();
    }
    return "";
}

// A PNG-stored 48 x 48 image as current icon files hold their large images.
PeBytes pngImage() {
    zorbel::testing::Bytes rgba(48 * 48 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 7);
    return zorbel::testing::pngRgba(48, 48, rgba);
}

// An icon file with images of every bit count and a PNG image.
PeBytes everyKindOfIcon() {
    using zorbel::testing::iconImage;
    PeBytes file = zorbel::testing::icoFile({iconImage(16, 16, 1, 1), iconImage(16, 16, 4, 2), iconImage(32, 32, 8, 3),
                                             iconImage(24, 24, 24, 4), iconImage(32, 32, 32, 5), pngImage()});
    // Entry 5 starts at 6 + 5 * 16 = 86; its width, height and, at +6, bit count are set by hand
    // so the directory describes the PNG image.
    file[6 + 5 * 16] = 48, file[6 + 5 * 16 + 1] = 48, file[6 + 5 * 16 + 6] = 32;  // the PNG entry: 48 x 48, 32 bits
    return file;
}

// One AddImage request with the directory entry and image size it should produce.
struct AddCase {
    int32_t width, height, colours;
    uint8_t colorCount;
    uint16_t bitCount;
    uint32_t bytes;
};

TEST(FileIconModel, AddImageMakesTheDirectoryEntryAndBlankImage) {
    // Sizes are header + palette + colour rows + mask rows, each row padded to 4 bytes: 32 x 32 at
    // 16 colours is 40 + 64 + 32 * 16 + 32 * 4 = 744; the counts 0, 7, 16777216 and -1 all give 24
    // bits with colorCount 0 and no palette.
    const AddCase cases[] = {{32, 32, 16, 16, 4, 744},      {16, 16, 2, 2, 1, 176},     {32, 32, 0, 0, 24, 3240},
                             {32, 32, 16777216, 0, 24, 3240}, {48, 48, 256, 0, 8, 3752}, {255, 1, 7, 0, 24, 868},
                             {8, 8, -1, 0, 24, 264}};
    for (const AddCase& c : cases) {
        auto icon = makeRef<FileIcon>();
        EXPECT_EQ(icon->AddImage(c.width, c.height, c.colours), 0);
        ASSERT_EQ(icon->ImageCount(), 1);
        const IconDirEntry& e = icon->data().entries[0];
        // The offset is 22 for each case, the 6-byte header plus one 16-byte entry.
        EXPECT_EQ(e, (IconDirEntry{uint8_t(c.width), uint8_t(c.height), c.colorCount, 0, 1, c.bitCount, c.bytes, 22}))
            << c.width << "x" << c.height << "x" << c.colours;
        const IconImage& image = icon->data().images[0];
        ASSERT_EQ(image.size(), c.bytes);
        EXPECT_EQ(image[0], 40);
        // The header height is twice the image height, covering colour and mask.
        EXPECT_EQ(image[8] | (image[9] << 8), 2 * c.height);
        EXPECT_EQ(image[14], c.bitCount);
    }
    auto mono = makeRef<FileIcon>();
    mono->AddImage(16, 16, 2);
    const IconImage& image = mono->data().images[0];
    // The blank two-colour palette is black, then white.
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 40, image.begin() + 48), (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
}

TEST(FileIconModel, AddingAndRemovingKeepsTheImagesBackToBack) {
    auto icon = makeRef<FileIcon>();
    icon->AddImage(32, 32, 16);
    EXPECT_EQ(errorOf([&] { icon->AddImage(32, 32, 16); }), icon_error::kAlreadyExists);
    EXPECT_EQ(descriptionOf([&] { icon->AddImage(32, 32, 16); }), "Icon already exists.");
    icon->AddImage(16, 16, 16);
    ASSERT_EQ(icon->ImageCount(), 2);
    // With two entries the directory ends at 6 + 2 * 16 = 38, and the second image follows the
    // 744-byte first one.
    EXPECT_EQ(icon->data().entries[0].imageOffset, 38u);
    EXPECT_EQ(icon->data().entries[1].imageOffset, 38u + 744);
    // Width 256 does not fit the entry's one-byte width, so it raises overflow and adds nothing.
    EXPECT_EQ(errorOf([&] { icon->AddImage(256, 16, 16); }), err::kOverflow);
    EXPECT_EQ(icon->ImageCount(), 2);  // a refused size changes nothing

    // Index 5 of two images returns 0 and removes nothing.
    EXPECT_EQ(icon->RemoveImage(5), 0);
    EXPECT_EQ(icon->ImageCount(), 2);
    EXPECT_EQ(errorOf([&] { icon->RemoveImage(0); }), err::kSubscriptOutOfRange);
    icon->RemoveImage(1);
    ASSERT_EQ(icon->ImageCount(), 1);
    EXPECT_EQ(icon->ImageWidth(1), 16);
    // Removing the first image moves the second to 22, right after the now one-entry directory.
    EXPECT_EQ(icon->data().entries[0].imageOffset, 22u);
    icon->RemoveImage(7);
    EXPECT_EQ(icon->ImageCount(), 0);
    EXPECT_EQ(errorOf([&] { icon->ImageWidth(1); }), err::kSubscriptOutOfRange);
}

TEST(FileIconModel, AnIconWithA32BitImageTakesMoreImages) {
    // The duplicate check counts colours without the 32-bit limit of ImageColourCount.
    zorbel::testing::TempFolder folder;
    zorbel::testing::writeFile(folder / "a.ico", asText(zorbel::testing::icoFile({zorbel::testing::iconImage(32, 32, 32, 1)})));
    auto icon = makeRef<FileIcon>();
    ASSERT_TRUE(icon->LoadIcon((folder / "a.ico").string()));
    // A 32-bit image has 2^32 colours, too many for an int32_t count, so ImageColourCount raises
    // overflow while AddImage still takes the 16-colour image.
    EXPECT_EQ(errorOf([&] { icon->ImageColourCount(1); }), err::kOverflow);
    EXPECT_EQ(icon->AddImage(16, 16, 16), 0);
    EXPECT_EQ(icon->ImageColourCount(2), 16);
}

TEST(FileIconFile, IconsOfEveryKindLoadAndSaveByteForByte) {
    zorbel::testing::TempFolder folder;
    const PeBytes original = everyKindOfIcon();
    zorbel::testing::writeFile(folder / "in.ico", asText(original));
    auto icon = makeRef<FileIcon>();
    ASSERT_TRUE(icon->LoadIcon((folder / "in.ico").string()));
    EXPECT_EQ(icon->ImageCount(), 6);
    EXPECT_TRUE(icon->ResourceID().isEmpty());
    // Counts of the 1-, 4-, 8- and 24-bit images; the 32-bit and PNG images are not checked here.
    const int32_t colours[] = {2, 16, 256, 16777216};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(icon->ImageColourCount(i + 1), colours[i]);
    EXPECT_EQ(icon->ImageWidth(6), 48);
    // The PNG image's size is its stored byte count.
    EXPECT_EQ(icon->ImageSize(6), static_cast<int32_t>(pngImage().size()));
    ASSERT_TRUE(icon->SaveIcon((folder / "out.ico").string()));
    EXPECT_EQ(zorbel::testing::readFile(folder / "out.ico"), asText(original));
    EXPECT_EQ(icon->Filename(), (folder / "out.ico").string());
    ASSERT_TRUE(icon->SaveIcon(""));  // rewrites the stored file
    EXPECT_EQ(zorbel::testing::readFile(folder / "out.ico"), asText(original));
}

TEST(FileIconFile, ImagesStoredOutOfOrderAreWrittenWhereTheyWere) {
    using zorbel::testing::iconImage;
    PeBytes a = iconImage(16, 16, 4, 1), b = iconImage(32, 32, 4, 2);
    PeBytes file = zorbel::testing::icoFile({a, b});
    // Swap the images' places: b first, then a, with the offsets saying so and a gap of 4 bytes.
    PeBytes swapped(file.begin(), file.begin() + 38);
    swapped.insert(swapped.end(), b.begin(), b.end());
    swapped.insert(swapped.end(), 4, 0);
    swapped.insert(swapped.end(), a.begin(), a.end());
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(swapped.data() + at, &v, 4); };
    // Entry 0 (a) now points past b and the 4-byte gap; entry 1 (b) points to 38, right after the
    // two-entry directory.
    put32(6 + 12, static_cast<uint32_t>(38 + b.size() + 4));
    put32(6 + 16 + 12, 38);
    zorbel::testing::TempFolder folder;
    zorbel::testing::writeFile(folder / "in.ico", asText(swapped));
    auto icon = makeRef<FileIcon>();
    ASSERT_TRUE(icon->LoadIcon((folder / "in.ico").string()));
    // Images come back in directory order, whatever their positions in the file.
    EXPECT_EQ(icon->data().images[0], a);
    ASSERT_TRUE(icon->SaveIcon((folder / "out.ico").string()));
    // Saving keeps each stored offset, gap included, so the bytes match the edited file.
    EXPECT_EQ(zorbel::testing::readFile(folder / "out.ico"), asText(swapped));
}

TEST(FileIconFile, HeadersThatAreNoIconGiveFalseWithoutError) {
    zorbel::testing::TempFolder folder;
    PeBytes cursor = zorbel::testing::icoFile({zorbel::testing::iconImage(16, 16, 4, 1)});
    // Byte 2 holds the file type; 2 instead of 1 marks a cursor.
    cursor[2] = 2;
    zorbel::testing::writeFile(folder / "c.cur", asText(cursor));
    auto icon = makeRef<FileIcon>();
    EXPECT_FALSE(icon->LoadIcon((folder / "c.cur").string()));
    EXPECT_EQ(icon->ImageCount(), 1);  // the header's count, while no entry can be read
    EXPECT_EQ(errorOf([&] { icon->ImageWidth(1); }), err::kSubscriptOutOfRange);
    // No entry was read, so saving reports no images.
    EXPECT_EQ(descriptionOf([&] { icon->SaveIcon((folder / "c.ico").string()); }), "Icon contains no images.");
    EXPECT_FALSE(icon->LoadIcon((folder / "missing.ico").string()));
    // The name is stored even when the file is missing.
    EXPECT_EQ(icon->Filename(), (folder / "missing.ico").string());
}

TEST(FileIconFile, DamagedFilesRaiseTheLoadErrorAndLeaveNoImages) {
    const PeBytes good = zorbel::testing::icoFile({zorbel::testing::iconImage(16, 16, 4, 1), zorbel::testing::iconImage(32, 32, 8, 2)});
    struct Case {
        const char* what;
        std::function<void(PeBytes&)> damage;
        const char* reason;
    };
    // Each case damages a copy of the same two-image file: cutting its last byte, ending it at
    // byte 30 inside the 38-byte directory, claiming 0x7FFF entries, or setting the top byte of
    // the first entry's offset or size.
    const Case cases[] = {
        {"truncated image", [](PeBytes& f) { f.resize(f.size() - 1); }, "Icon Images Array is Corrupt."},
        {"directory past the end", [](PeBytes& f) { f.resize(30); }, "Icon Directory Array is Corrupt."},
        {"huge count", [](PeBytes& f) { f[4] = 0xFF, f[5] = 0x7F; }, "Icon Directory Array is Corrupt."},
        {"offset past the end", [](PeBytes& f) { f[6 + 12 + 3] = 0x7F; }, "Icon Images Array is Corrupt."},
        {"size past the end", [](PeBytes& f) { f[6 + 8 + 3] = 0xFF; }, "Icon Images Array is Corrupt."},
    };
    zorbel::testing::TempFolder folder;
    for (const Case& c : cases) {
        PeBytes file = good;
        c.damage(file);
        zorbel::testing::writeFile(folder / "bad.ico", asText(file));
        auto icon = makeRef<FileIcon>();
        // The image added first shows that a failed load also clears what the icon held.
        icon->AddImage(16, 16, 2);
        try {
            icon->LoadIcon((folder / "bad.ico").string());
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), icon_error::kLoadFailed) << c.what;
            EXPECT_EQ(e.description(), std::string("Failed to load icon: ") + c.reason) << c.what;
            EXPECT_EQ(e.source(), "Zorbel.cFileIcon");
        }
        EXPECT_EQ(icon->ImageCount(), 0) << c.what;
    }
}

TEST(FileIconFile, IsAnIconFileChecksHeaderAndDirectory) {
    zorbel::testing::TempFolder folder;
    auto icon = makeRef<FileIcon>();
    auto check = [&](const PeBytes& bytes) {
        zorbel::testing::writeFile(folder / "x.ico", asText(bytes));
        return icon->IsAnIconFile((folder / "x.ico").string()).toBool();
    };
    EXPECT_TRUE(check(everyKindOfIcon()));
    // Count bytes 4 and 5 are little-endian, 1 + 1 * 256 = 257 entries, and the file is refused
    // even though it holds them all.
    PeBytes many(6 + 257 * 16, 0);
    many[2] = 1, many[4] = 1, many[5] = 1;  // 257 entries
    EXPECT_FALSE(check(many));
    // Two all-zero entries, size and offset 0, still pass.
    PeBytes zeroSized(6 + 2 * 16, 0);
    zeroSized[2] = 1, zeroSized[4] = 2;
    EXPECT_TRUE(check(zeroSized));
    PeBytes pointingAway = zorbel::testing::icoFile({zorbel::testing::iconImage(16, 16, 4, 1)});
    // Setting byte 2 of the size and of the offset adds 0x100000 to each, far beyond the end of
    // this small file.
    pointingAway[6 + 8 + 2] = 0x10, pointingAway[6 + 12 + 2] = 0x10;  // size and offset beyond the file
    EXPECT_FALSE(check(pointingAway));
    // Three bytes are too short for the 6-byte header.
    EXPECT_FALSE(check(PeBytes{0, 0, 1}));
    EXPECT_FALSE(icon->IsAnIconFile((folder / "none.ico").string()).toBool());
}

TEST(FileIconFile, SaveIconNeedsANameAndImagesAndReplacesAtomically) {
    zorbel::testing::TempFolder folder;
    auto icon = makeRef<FileIcon>();
    // The icon has no images either, so the name is checked first.
    EXPECT_EQ(errorOf([&] { icon->SaveIcon(""); }), icon_error::kNoFilename);
    EXPECT_EQ(descriptionOf([&] { icon->SaveIcon((folder / "a.ico").string()); }), "Icon contains no images.");
    // A failed save does not store the name.
    EXPECT_EQ(icon->Filename(), "");
    icon->AddImage(16, 16, 16);
    EXPECT_EQ(descriptionOf([&] { icon->SaveIcon((folder / "no" / "such" / "a.ico").string()); }),
              "Couldn't open file for writing.");
    zorbel::testing::writeFile(folder / "keep.ico", "old");
    ASSERT_TRUE(icon->SaveIcon((folder / "keep.ico").string()));
    // The 3-byte old file is replaced by 6 header + 16 entry + 296 image bytes for one 16 x 16
    // image of 16 colours.
    EXPECT_EQ(zorbel::testing::readFile(folder / "keep.ico").size(), 6u + 16 + 296);
    // Only keep.ico may remain: the temporary file used for the replace must be gone.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename(), "keep.ico") << "left behind: " << entry.path();
}

TEST(FileIconFile, AFailedSaveLeavesWhatWasThere) {
    zorbel::testing::TempFolder folder;
    auto icon = makeRef<FileIcon>();
    icon->AddImage(16, 16, 16);
    std::filesystem::create_directory(folder / "taken.ico");  // the target is a folder
    EXPECT_EQ(errorOf([&] { icon->SaveIcon((folder / "taken.ico").string()); }), icon_error::kNoImagesOrCannotOpen);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.ico"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);  // no temporary left

    // A folder sync that fails after the rename: the new icon is in place and the error says so.
    zorbel::testing::writeFile(folder / "old.ico", "old");
    // The hook makes the folder sync fail with EIO; it is reset to 0 straight after the call so no
    // later save sees it.
    os::fault_hooks::failFolderSyncWith(EIO);
    const int number = errorOf([&] { icon->SaveIcon((folder / "old.ico").string()); });
    os::fault_hooks::failFolderSyncWith(0);
    EXPECT_EQ(number, err::kDeviceIoError);
    EXPECT_EQ(zorbel::testing::readFile(folder / "old.ico").size(), 6u + 16 + 296);
}

TEST(FileIconModel, PalettesAreCopiedForIndexedImagesOnly) {
    auto icon = makeRef<FileIcon>();
    icon->AddImage(32, 32, 16);
    icon->AddImage(32, 32, 0);
    std::vector<uint8_t> block(80, 0xEE);
    // Image 2 has 24 bits and no palette, so the block keeps its 0xEE bytes; buffers are passed as
    // int64_t addresses.
    icon->GetPalette(2, reinterpret_cast<int64_t>(block.data()));
    EXPECT_EQ(block, std::vector<uint8_t>(80, 0xEE));
    for (size_t i = 0; i < 64; ++i) block[i] = static_cast<uint8_t>(i);
    // A 16-colour palette is 16 entries of 4 bytes, so 64 bytes go in and out and byte 64 of the
    // buffer stays 0xEE.
    icon->SetPalette(1, reinterpret_cast<int64_t>(block.data()));
    std::vector<uint8_t> back(80, 0xEE);
    icon->GetPalette(1, reinterpret_cast<int64_t>(back.data()));
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 64, block.begin()));
    EXPECT_EQ(back[64], 0xEE);
    // The palette sits right after the 40-byte header.
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 64, icon->data().images[0].begin() + 40));
}

TEST(FileIconModel, CloneToCopiesEverythingDeeply) {
    auto icon = makeRef<FileIcon>();
    icon->AddImage(16, 16, 16);
    icon->AddImage(32, 32, 2);
    auto copy = makeRef<FileIcon>();
    icon->CloneTo(copy);
    EXPECT_EQ(copy->ImageCount(), 2);
    EXPECT_EQ(copy->data().entries, icon->data().entries);
    EXPECT_EQ(copy->data().images, icon->data().images);
    // The copy still holds two images after the original loses one, so nothing is shared.
    icon->RemoveImage(1);
    EXPECT_EQ(copy->ImageCount(), 2);
    Ref<FileIcon> none;
    // A null target raises kObjectNotSet.
    EXPECT_EQ(errorOf([&] { icon->CloneTo(none); }), err::kObjectNotSet);
}

}  // namespace
}  // namespace zorbel::imaging
