/*
 * Checks DiscImage, which opens a cue sheet with its bin and serves a table of contents and sector
 * reads. Also checks CdDrive, which holds such an image behind a door, names a device, or stands
 * empty. writeCdImage writes each image into a temporary folder. Each ImageTrack gives the track's
 * sectors in the bin, then optionally whether it is audio, an INDEX 00 span and a PREGAP length,
 * as the first test's comment shows. Opening failures are matched by a fragment of the error text.
 */
#include "platform/cd/disc_image.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/cd/cd_drive.hpp"
#include "tests/support/cd_image_fixture.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::cd {
namespace {

using testing::ImageTrack;

// Samples per sector (frames times two channels), used to step through buffers one sector at a
// time.
constexpr size_t kSectorSamples = kSampleFramesPerSector * 2;

class DiscImageTest : public ::testing::Test {
protected:
    // Expects the opening to succeed and prints its error if not; the result can still be null, so
    // callers assert on it.
    std::shared_ptr<DiscImage> open(const std::filesystem::path& cue) {
        DiscImage::Opening opening = DiscImage::open(cue);
        EXPECT_TRUE(opening.disc) << opening.error;
        return opening.disc;
    }
    // Expects the opening to fail and returns the error text for the caller to match.
    std::string failure(const std::filesystem::path& cue) {
        DiscImage::Opening opening = DiscImage::open(cue);
        EXPECT_FALSE(opening.disc) << cue;
        return opening.error;
    }

    testing::TempFolder folder;
};

TEST_F(DiscImageTest, TableOfContentsCountsFromTheLeadInAndHoldsPregaps) {
    auto files = testing::writeCdImage(folder.path(), "disc",
                                       {{100}, {200, false, 30}, {50, true, 0, 75}, {10, true, 20, 0}}, true);
    auto disc = open(files.cueSheet);
    ASSERT_TRUE(disc);
    const Toc& toc = disc->toc();
    ASSERT_EQ(toc.tracks.size(), 4u);
    // Track 3 has a 75-frame PREGAP; track 4 an INDEX 00 of 20 sectors before its INDEX 01.
    const uint32_t starts[] = {150, 150 + 100 + 30, 150 + 100 + 30 + 200 + 75, 150 + 100 + 30 + 200 + 75 + 50 + 20};
    // A track runs up to the next track's start, so its length takes in the next track's INDEX 00
    // span or PREGAP: 100 + 30, 200 + 75, 50 + 20. The last track runs to the lead-out.
    const uint32_t lengths[] = {130, 275, 70, 10};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(toc.tracks[i].number, static_cast<int>(i + 1));
        EXPECT_EQ(toc.tracks[i].start, starts[i]) << i;
        EXPECT_EQ(toc.tracks[i].length, lengths[i]) << i;
    }
    EXPECT_FALSE(toc.tracks[1].audio);
    // The lead-out comes after the 150-sector lead-in, every bin sector and the pregap, and the
    // disc length leaves the lead-in out.
    EXPECT_EQ(toc.leadOut, 150u + 100 + 30 + 200 + 75 + 50 + 20 + 10);
    EXPECT_EQ(toc.length(), toc.leadOut - 150);
    // trackAt gives track 1 for lead-in addresses and the last track for addresses past the
    // lead-out; track() gives null for a number not on the disc.
    EXPECT_EQ(toc.trackAt(0)->number, 1);
    EXPECT_EQ(toc.trackAt(starts[2] - 1)->number, 2);
    EXPECT_EQ(toc.trackAt(toc.leadOut + 5)->number, 4);
    EXPECT_EQ(toc.track(5), nullptr);
}

TEST_F(DiscImageTest, ReadsTheBinsSamplesWithSilenceForPregapsAndDataTracks) {
    auto files = testing::writeCdImage(folder.path(), "disc", {{3}, {2, false}, {4, true, 0, 2}});
    auto disc = open(files.cueSheet);
    ASSERT_TRUE(disc);
    const uint32_t sectors = disc->toc().leadOut - 150;  // 3 + 2 + 2 pregap + 4
    ASSERT_EQ(sectors, 11u);
    // The buffer starts filled with 1s, so a sector that reads as silence must really have been
    // written with zeros.
    std::vector<int16_t> samples(sectors * kSectorSamples, 1);
    ASSERT_TRUE(disc->readSectors(150, sectors, samples.data()));
    auto sector = [&](size_t n) { return std::vector<int16_t>(samples.begin() + n * kSectorSamples,
                                                              samples.begin() + (n + 1) * kSectorSamples); };
    const std::vector<int16_t> silence(kSectorSamples, 0);
    for (size_t n = 0; n < 3; ++n)
        EXPECT_EQ(sector(n), std::vector<int16_t>(files.binSamples.begin() + n * kSectorSamples,
                                                  files.binSamples.begin() + (n + 1) * kSectorSamples));
    // Sectors 3 and 4 are the data track and 5 and 6 are the PREGAP, and all of them read as
    // zeros.
    for (size_t n = 3; n < 7; ++n) EXPECT_EQ(sector(n), silence) << n;  // data track, then the pregap
    // Disc sector 7 is bin sector 5, because the two pregap sectors are not in the bin.
    EXPECT_EQ(samples[7 * kSectorSamples], files.binSamples[5 * kSectorSamples]);
    EXPECT_EQ(samples.back(), files.binSamples.back());
    // The lead-in reads as silence; nothing past the lead-out reads at all.
    std::vector<int16_t> one(kSectorSamples, 1);
    EXPECT_TRUE(disc->readSectors(0, 1, one.data()));
    EXPECT_EQ(one, silence);
    // A read that crosses the lead-out fails as a whole, even though its first sector exists.
    EXPECT_FALSE(disc->readSectors(disc->toc().leadOut - 1, 2, samples.data()));
}

TEST_F(DiscImageTest, RefusesImagesThatDoNotFitTheirBin) {
    // good.bin holds 20 sectors, so sector 20 is its end.
    auto files = testing::writeCdImage(folder.path(), "good", {{10}, {10}});
    auto writeCue = [&](const std::string& name, const std::string& text) {
        testing::writeFile(folder / name, text);
        return folder / name;
    };
    // Every cue written below shares this start and finishes track 2 in its own way.
    const std::string head = "FILE \"good.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n";
    struct Case {
        std::filesystem::path cue;
        const char* message;
    };
    // Track 2 starting at sector 20 has no bin left, and an INDEX 02 at 20 fails the same way. A
    // syntax error from the cue reader is passed on.
    const Case cases[] = {
        {folder / "absent.cue", "no such cue sheet"},
        {writeCue("nobin.cue", "FILE \"absent.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"), "cannot open the bin"},
        {writeCue("dir.cue", "FILE \".\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"), "not a regular file"},
        {writeCue("past.cue", head + "INDEX 01 00:00:20\n"), "track 2 runs past the end of the bin"},
        {writeCue("atend.cue", head + "INDEX 01 00:00:19\nINDEX 02 00:00:20\n"), "runs past the end"},
        {writeCue("syntax.cue", head), "no INDEX 01"},
    };
    for (const Case& c : cases) EXPECT_NE(failure(c.cue).find(c.message), std::string::npos) << c.cue;

    // Two sectors and one byte: the bin must hold whole sectors.
    testing::writeFile(folder / "odd.bin", std::string(kBytesPerSector * 2 + 1, '\0'));
    EXPECT_NE(failure(writeCue("odd.cue", "FILE \"odd.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"))
                  .find("not a whole number"),
              std::string::npos);
    // An empty bin cannot hold track 1 at sector 0.
    testing::writeFile(folder / "empty.bin", "");
    EXPECT_NE(failure(writeCue("empty.cue", "FILE \"empty.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"))
                  .find("runs past the end"),
              std::string::npos);
}

TEST_F(DiscImageTest, ABinThatShrinksAfterOpeningFailsToReadInsteadOfReadingOn) {
    auto files = testing::writeCdImage(folder.path(), "disc", {{10}});
    auto disc = open(files.cueSheet);
    ASSERT_TRUE(disc);
    // The bin is cut to 4 sectors after opening: reads inside the new size still work, and a read
    // that reaches past it fails.
    std::filesystem::resize_file(files.bin, kBytesPerSector * 4);
    std::vector<int16_t> samples(10 * kSectorSamples);
    EXPECT_TRUE(disc->readSectors(150, 4, samples.data()));
    EXPECT_FALSE(disc->readSectors(150, 10, samples.data()));
}

TEST_F(DiscImageTest, DriveSettingMapsNamesToImagesDevicesAndEmptyDrives) {
    auto files = testing::writeCdImage(folder.path(), "disc", {{10}});
    // The text is split on ';', spaces are trimmed and drive letters made upper case. Entries
    // without '=' or with an empty name are dropped, and the result is ordered by name. For the
    // repeated d: the first entry is kept.
    auto drives = drivesFromSetting("e:=" + files.cueSheet.string() + "; D:=/dev/sr7 ;F:=;junk;=x;d:=/dev/sr9");
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0]->name(), "D:");
    EXPECT_EQ(drives[0]->kind(), CdDrive::Kind::Device);
    EXPECT_EQ(drives[0]->path(), "/dev/sr7");
    EXPECT_EQ(drives[1]->name(), "E:");
    EXPECT_EQ(drives[1]->kind(), CdDrive::Kind::Image);
    EXPECT_EQ(drives[2]->name(), "F:");
    EXPECT_EQ(drives[2]->kind(), CdDrive::Kind::Empty);
    EXPECT_EQ(drives[2]->disc(), nullptr);
    EXPECT_FALSE(drives[2]->discError().empty());
    // A device drive is kept even when its node does not exist; it simply has no disc.
    EXPECT_EQ(drives[0]->disc(), nullptr);  // no such device node
}

TEST_F(DiscImageTest, AnImageDrivesDoorTakesTheDiscOutUntilItCloses) {
    auto files = testing::writeCdImage(folder.path(), "disc", {{10}, {20}});
    CdDrive drive("D:", CdDrive::Kind::Image, files.cueSheet.string());
    ASSERT_TRUE(drive.disc());
    EXPECT_TRUE(drive.openDoor());
    EXPECT_TRUE(drive.doorOpen());
    EXPECT_EQ(drive.disc(), nullptr);
    // A disc changed while the door was open is the one read when it closes.
    testing::writeCdImage(folder.path(), "disc", {{10}, {20}, {30}});
    // Closing reads the cue sheet again, so the image now has three tracks.
    EXPECT_TRUE(drive.closeDoor());
    ASSERT_TRUE(drive.disc());
    EXPECT_EQ(drive.disc()->toc().tracks.size(), 3u);
}

}  // namespace
}  // namespace zorbel::cd
