/*
 * Tests saving and loading JPEG files through DIBSection: round trips, grey and ink-based files,
 * files the decoder only warns about, size limits, and how saving replaces a file while keeping
 * its mode and times. Pictures are 24-bit DIB sections stored bottom-up with rows padded to 4
 * bytes, so helpers read the top-left pixel from the last storage row. Load failures appear as
 * message boxes, which BoxRecorder captures through the message box hook; save failures raise
 * Error with a codec or file error number. Some tests steer the platform through the folder-sync
 * fault hook or a private read-only mount in a child process.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>
#include <turbojpeg.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/error.hpp"
#include "imaging/dib_section.hpp"
#include "imaging/jpeg_codec.hpp"
#include "platform/os/fault_hooks.hpp"
#include "platform/window/message_box.hpp"
#include "tests/support/picture_fixtures.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::imaging {
namespace {

namespace fs = std::filesystem;
using zorbel::testing::readFile;
using zorbel::testing::TempFolder;
using zorbel::testing::writeFile;

// While alive, answers every message box with IDOK and records its text, and expects each box to
// use the exclamation icon; the destructor removes the hook so no other test sees it.
struct BoxRecorder {
    std::vector<std::string> texts;
    BoxRecorder() {
        window::setMessageBoxHook([this](const std::string& text, const std::string&, uint32_t style) {
            texts.push_back(text);
            EXPECT_EQ(style & window::MB_ICONMASK, window::MB_ICONEXCLAMATION);
            return std::optional<int>(window::IDOK);
        });
    }
    ~BoxRecorder() { window::setMessageBoxHook(nullptr); }
};

// Blue rises along x, green with the storage row, and red is fixed at 128: in a 3-wide picture, x
// = 2 gets blue 2 * 255 / 3 = 170.
Ref<DIBSection> gradientImage(int32_t w, int32_t h) {
    Ref<DIBSection> d = makeRef<DIBSection>();
    EXPECT_TRUE(d->Create(w, h));
    for (int32_t r = 0; r < h; ++r)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = d->bits() + r * d->BytesPerScanLine() + 3 * x;
            p[0] = static_cast<uint8_t>(x * 255 / w), p[1] = static_cast<uint8_t>(r * 255 / h), p[2] = 128;
        }
    return d;
}

std::string greyJpeg(int w, int h) {
    // One byte per pixel, i * 7 wrapping past 255.
    std::vector<unsigned char> pixels(static_cast<size_t>(w * h));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Pitch 0 lets TurboJPEG take each row as w bytes; grey subsampling at quality 90.
    tjCompress2(tj, pixels.data(), w, 0, h, TJPF_GRAY, &jpeg, &size, TJSAMP_GRAY, 90, 0);
    std::string out(reinterpret_cast<char*>(jpeg), size);
    // The output buffer belongs to TurboJPEG, so it is freed with tjFree once copied.
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

TEST(JpegTest, RoundTripKeepsSizeOrientationAndPadding) {
    TempFolder folder;
    std::string file = (folder / "a.jpg").string();
    Ref<DIBSection> source = gradientImage(3, 16);
    ASSERT_TRUE(source->SaveJPEG(file, 95));
    Ref<DIBSection> loaded = makeRef<DIBSection>();
    ASSERT_TRUE(loaded->LoadJPEG(file));
    EXPECT_EQ(loaded->Width(), 3);
    EXPECT_EQ(loaded->Height(), 16);
    // Three pixels take 9 bytes, padded to 12 per row.
    EXPECT_EQ(loaded->BytesPerScanLine(), 12);
    // Each row checks padding bytes 9 to 11 and the green channel, which JPEG's loss lets differ
    // by up to 12.
    for (int32_t r = 0; r < 16; ++r) {
        for (int c = 9; c < 12; ++c) EXPECT_EQ(loaded->bits()[r * 12 + c], 0) << "padding of row " << r;
        // Storage row 0 stays the bottom: the green ramp rises with the storage row.
        EXPECT_NEAR(loaded->bits()[r * 12 + 1], source->bits()[r * 12 + 1], 12) << r;
    }
}

TEST(JpegTest, GreyFileLoadsWithEqualChannels) {
    TempFolder folder;
    writeFile(folder / "g.jpg", greyJpeg(9, 5));
    Ref<DIBSection> d = makeRef<DIBSection>();
    ASSERT_TRUE(d->LoadJPEG((folder / "g.jpg").string()));
    EXPECT_EQ(d->Width(), 9);
    for (int32_t r = 0; r < 5; ++r)
        for (int32_t x = 0; x < 9; ++x) {
            const uint8_t* p = d->bits() + r * d->BytesPerScanLine() + 3 * x;
            EXPECT_EQ(p[0], p[1]);
            EXPECT_EQ(p[1], p[2]);
        }
}

TEST(JpegTest, QualityIsPassedAndDefaultsTo90) {
    TempFolder folder;
    Ref<DIBSection> d = gradientImage(64, 64);
    // Random pixels make the file size depend on quality, which the low/high comparison relies on.
    d->RandomiseBits(false);
    d->SaveJPEG((folder / "low.jpg").string(), 10);
    d->SaveJPEG((folder / "high.jpg").string(), 100);
    d->SaveJPEG((folder / "q90.jpg").string(), 90);
    // Called through invoke with only the file name, SaveJPEG uses its default quality, and the
    // file must match the explicit 90 byte for byte.
    d->invoke("SaveJPEG", com::kMethod, {Variant((folder / "default.jpg").string())});
    EXPECT_LT(fs::file_size(folder / "low.jpg"), fs::file_size(folder / "high.jpg"));
    EXPECT_EQ(readFile(folder / "default.jpg"), readFile(folder / "q90.jpg"));
}

TEST(JpegTest, ReplacingKeepsPermissionsAndTimes) {
    TempFolder folder;
    fs::path file = folder / "old.jpg";
    writeFile(file, "old contents");
    ::chmod(file.c_str(), 0640);
    // Access and modification times set well in the past, to check that replacing keeps them.
    const struct timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    ASSERT_TRUE(gradientImage(8, 8)->SaveJPEG(file.string(), 90));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(st.st_mtim.tv_sec, 1100000000);
    EXPECT_NE(readFile(file), "old contents");
    fs::path fresh = folder / "new.jpg";
    ASSERT_TRUE(gradientImage(8, 8)->SaveJPEG(fresh.string(), 90));
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // A new file gets the current modification time, later than the one set on old.jpg.
    EXPECT_GT(st.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);  // no temp left
}

TEST(JpegTest, FailedSavesLeaveTheOldFile) {
    TempFolder folder;
    fs::path file = folder / "keep.jpg";
    writeFile(file, "old contents");
    try {
        makeRef<DIBSection>()->SaveJPEG(file.string(), 90);  // no pixels to encode
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kJpegError);
        EXPECT_EQ(e.source(), "Zorbel.mIntelJPEGLibrary");
        EXPECT_EQ(e.description().rfind("Failed to save to JPG ", 0), 0u) << e.description();
    }
    EXPECT_EQ(readFile(file), "old contents");
    ::chmod(file.c_str(), 0444);  // read-only: not replaced
    try {
        // The file is now mode 0444, so replacing it raises the file access error instead of the
        // codec error.
        gradientImage(4, 4)->SaveJPEG(file.string(), 90);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kPathFileAccessError);
    }
    EXPECT_EQ(readFile(file), "old contents");
}

TEST(JpegTest, AFailedFolderSyncIsReportedWithTheNewPictureInPlace) {
    TempFolder folder;
    fs::path file = folder / "synced.jpg";
    writeFile(file, "old contents");
    // The sync fault is set just for this save and cleared after it, so the retry below can
    // succeed.
    os::fault_hooks::failFolderSyncWith(EIO);
    try {
        gradientImage(8, 8)->SaveJPEG(file.string(), 90);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), err::kDeviceIoError);
        EXPECT_NE(e.description().find("power loss"), std::string::npos) << e.description();
    }
    os::fault_hooks::failFolderSyncWith(0);
    const std::string inPlace = readFile(file);
    // The file starts with the JPEG start-of-image marker, so the new picture was in place before
    // the sync failed.
    EXPECT_EQ(inPlace.substr(0, 2), "\xFF\xD8");
    // Saving the same picture again yields identical bytes.
    ASSERT_TRUE(gradientImage(8, 8)->SaveJPEG(file.string(), 90));  // the retry
    EXPECT_EQ(readFile(file), inPlace);
}

TEST(JpegTest, SavingWhereNoFileCanBeWrittenIsACodecError) {
    TempFolder folder;
    const fs::path file = folder / "no such folder" / "a.jpg";
    try {
        gradientImage(4, 4)->SaveJPEG(file.string(), 90);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kJpegError);
        EXPECT_EQ(e.source(), "Zorbel.mIntelJPEGLibrary");
        const std::string prefix = "Failed to save to JPG ";
        ASSERT_EQ(e.description().rfind(prefix, 0), 0u) << e.description();
        // After the prefix the description holds only a number, possibly negative.
        const std::string code = e.description().substr(prefix.size());
        EXPECT_FALSE(code.empty());
        EXPECT_EQ(code.find_first_not_of("-0123456789"), std::string::npos) << e.description();
    }
    // The missing folder is not created and nothing is left behind.
    EXPECT_FALSE(fs::exists(file.parent_path()));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 0);
}

// The error number SaveJPEG raises, 0 when it saves.
int32_t saveError(const fs::path& file) {
    try {
        gradientImage(4, 4)->SaveJPEG(file.string(), 90);
        return 0;
    } catch (const Error& e) {
        return e.number();
    }
}

TEST(JpegTest, ReadOnlyMountRefusesReplacingWithTheFileErrorAndNewFilesWithTheCodecError) {
    // Mounting needs root; other users skip.
    if (geteuid() != 0) GTEST_SKIP() << "needs a private mount namespace";
    TempFolder folder;
    fs::create_directories(folder / "ro");
    writeFile(folder / "ro" / "old.jpg", "old contents");
    pid_t child = fork();
    if (child == 0) {
        // A read-only bind mount in a private namespace: root cannot write there either.
        const std::string ro = (folder / "ro").string();
        // A new mount namespace with private propagation keeps the read-only bind mount from
        // reaching the parent; the bind of ro onto itself is then remounted read-only.
        bool ready = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                     mount(ro.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                     mount(nullptr, ro.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        // Exit code 2 means the namespace could not be set up, which the parent turns into a skip.
        if (!ready) _exit(2);
        const bool replacingRefused = saveError(folder / "ro" / "old.jpg") == err::kPermissionDenied;
        const bool newFileRefused = saveError(folder / "ro" / "new.jpg") == kJpegError;
        // _exit ends the forked child without running atexit handlers, leaving all cleanup to the
        // parent.
        _exit(replacingRefused && newFileRefused ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "mount namespaces unavailable";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Back outside the namespace, the old file is unchanged and no new file exists.
    EXPECT_EQ(readFile(folder / "ro" / "old.jpg"), "old contents");
    EXPECT_FALSE(fs::exists(folder / "ro" / "new.jpg"));
}

TEST(JpegTest, UnreadableFilesShowTheDescribedMessages) {
    TempFolder folder;
    BoxRecorder boxes;
    Ref<DIBSection> d = makeRef<DIBSection>();
    // A missing file and a file of 200 'x' bytes each show Failed to read JPG.
    EXPECT_FALSE(d->LoadJPEG((folder / "missing.jpg").string()));
    writeFile(folder / "garbage.jpg", std::string(200, 'x'));
    EXPECT_FALSE(d->LoadJPEG((folder / "garbage.jpg").string()));
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], "Failed to read JPG");
    EXPECT_EQ(boxes.texts[1], "Failed to read JPG");
    // A file cut in its image data: the header reads, the pixels do not.
    Ref<DIBSection> noisy = gradientImage(200, 150);
    noisy->RandomiseBits(false);
    ASSERT_TRUE(noisy->SaveJPEG((folder / "full.jpg").string(), 90));
    std::string full = readFile(folder / "full.jpg");
    // Cutting at two thirds keeps the header, so decoding stops in the image data.
    writeFile(folder / "cut.jpg", full.substr(0, full.size() * 2 / 3));
    EXPECT_FALSE(d->LoadJPEG((folder / "cut.jpg").string()));
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[2], "Cannot read Image Data from file.");
    // The size read from the header is already applied when the pixel data fails.
    EXPECT_EQ(d->Width(), 200);
    EXPECT_EQ(d->Height(), 150);
}

void writeBytes(const fs::path& file, const testing::Bytes& bytes) { writeFile(file, std::string(bytes.begin(), bytes.end())); }

// Blue, green, red of the picture's top-left pixel (the last storage row).
std::array<int, 3> topLeft(DIBSection& d) {
    const uint8_t* p = d.bits() + static_cast<size_t>(d.Height() - 1) * d.BytesPerScanLine();
    return {p[0], p[1], p[2]};
}

void expectColorNear(DIBSection& d, std::array<int, 3> bgr, int tolerance, const std::string& what) {
    const std::array<int, 3> got = topLeft(d);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], bgr[c], tolerance) << what << ", channel " << c;
}

TEST(JpegTest, FilesTheDecoderOnlyWarnsAboutLoadWithoutMessage) {
    TempFolder folder;
    BoxRecorder boxes;
    const testing::Bytes clean = testing::jpegOfColor(24, 16, 200, 100, 50);
    // Each damage kind still decodes to the 24 x 16 picture; red 200, green 100, blue 50 is
    // checked as blue, green, red within 4.
    for (testing::JpegDamage damage : testing::kAllJpegDamage) {
        const std::string what = testing::nameOf(damage);
        writeBytes(folder / "w.jpg", testing::damagedJpeg(clean, damage));
        Ref<DIBSection> d = makeRef<DIBSection>();
        ASSERT_TRUE(d->LoadJPEG((folder / "w.jpg").string())) << what;
        EXPECT_EQ(d->Width(), 24) << what;
        EXPECT_EQ(d->Height(), 16) << what;
        expectColorNear(*d, {50, 100, 200}, 4, what);
    }
    // No message box is shown for any of them.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

TEST(JpegTest, PrintFilesAreConvertedFromTheirInks) {
    TempFolder folder;
    struct Mix {
        std::array<uint8_t, 4> inks;  // cyan, magenta, yellow, black
        std::array<int, 3> bgr;
    };
    // Expected blue, green, red per cyan, magenta, yellow, black mix: full cyan with black 128
    // gives red 0 and green and blue 255 * (255 - 128) / 255 = 127.
    const Mix mixes[] = {{{0, 0, 0, 0}, {255, 255, 255}},
                         {{0, 255, 255, 0}, {0, 0, 255}},
                         {{255, 0, 0, 128}, {127, 127, 0}},
                         {{0, 0, 0, 255}, {0, 0, 0}}};
    for (testing::InkJpeg kind : testing::kAllInkJpegs)
        for (const Mix& mix : mixes) {
            const std::string what = std::string(testing::nameOf(kind)) + " of ink " + std::to_string(mix.inks[0]) +
                                     "/" + std::to_string(mix.inks[1]) + "/" + std::to_string(mix.inks[2]) + "/" +
                                     std::to_string(mix.inks[3]);
            writeBytes(folder / "ink.jpg", testing::inkJpeg(8, 8, mix.inks, kind));
            Ref<DIBSection> d = makeRef<DIBSection>();
            ASSERT_TRUE(d->LoadJPEG((folder / "ink.jpg").string())) << what;
            expectColorNear(*d, mix.bgr, 4, what);
        }
}

// The frame header's height and width of a baseline file set to 40000 x 40000.
testing::Bytes claimingHugeSize(testing::Bytes jpeg) {
    // Stops 8 bytes before the end so every byte written is inside the file; after FF C0 come a
    // 2-byte length and 1-byte precision, then the big-endian height at i + 5 and width at i + 7.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = jpeg[i + 7] = 0x9C;
            jpeg[i + 6] = jpeg[i + 8] = 0x40;
            return jpeg;
        }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

TEST(JpegTest, HugeSizeClaimIsRefusedBeforeThePictureChanges) {
    TempFolder folder;
    BoxRecorder boxes;
    writeBytes(folder / "huge.jpg", claimingHugeSize(testing::jpegOfColor(8, 8, 1, 2, 3)));
    // Pixel pointer, handle and top-left colour are taken before the load to show none of them
    // changes.
    Ref<DIBSection> d = gradientImage(5, 7);
    const uint8_t* pixels = d->bits();
    const int32_t dib = d->hDib();
    const std::array<int, 3> before = topLeft(*d);
    EXPECT_FALSE(d->LoadJPEG((folder / "huge.jpg").string()));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Failed to read JPG");
    EXPECT_EQ(d->Width(), 5);
    EXPECT_EQ(d->Height(), 7);
    EXPECT_EQ(d->bits(), pixels);
    EXPECT_EQ(d->hDib(), dib);
    EXPECT_EQ(topLeft(*d), before);
}

TEST(JpegTest, LoadingASameSizedFileKeepsThePixelMemory) {
    TempFolder folder;
    writeBytes(folder / "a.jpg", testing::jpegOfColor(33, 9, 10, 20, 30));
    writeBytes(folder / "b.jpg", testing::jpegOfColor(33, 9, 250, 240, 230));
    writeBytes(folder / "c.jpg", testing::jpegOfColor(12, 9, 250, 240, 230));
    Ref<DIBSection> d = makeRef<DIBSection>();
    ASSERT_TRUE(d->LoadJPEG((folder / "a.jpg").string()));
    const uint8_t* pixels = d->bits();
    const int32_t dib = d->hDib();
    ASSERT_TRUE(d->LoadJPEG((folder / "b.jpg").string()));
    // At the same 33 x 9 size, the pixel memory and handle are reused and only the colours change.
    EXPECT_EQ(d->bits(), pixels);
    EXPECT_EQ(d->hDib(), dib);
    expectColorNear(*d, {230, 240, 250}, 4, "second file");
    // 33 pixels fill 99 bytes of a 100-byte row, so byte 99 is the padding.
    for (int32_t r = 0; r < 9; ++r)  // the padding stays untouched
        for (int32_t c = 99; c < 100; ++c) EXPECT_EQ(d->bits()[r * d->BytesPerScanLine() + c], 0) << r;
    // A 12-wide file changes the size and still reads its colour.
    ASSERT_TRUE(d->LoadJPEG((folder / "c.jpg").string()));
    EXPECT_EQ(d->Width(), 12);
    expectColorNear(*d, {230, 240, 250}, 4, "smaller file");
}

}  // namespace
}  // namespace zorbel::imaging
