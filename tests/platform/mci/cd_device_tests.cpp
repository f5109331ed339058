/*
 * Tests the cdaudio device from makeCdDevice through an Interpreter whose only type is "cdaudio",
 * over a disc image written into a temporary folder. The fixture writes the image in its
 * constructor, and the type's factory gives every open a device over that one shared drive, so
 * what a command changes stays on the drive. ask flattens each answer into the reply text or
 * "error N", letting one string comparison cover both outcomes.
 */
#include "platform/mci/cd_device.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/cd/cd_drive.hpp"
#include "platform/mci/errors.hpp"
#include "platform/mci/interpreter.hpp"
#include "tests/support/cd_image_fixture.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::mci {
namespace {

using namespace std::chrono_literals;

// The cdaudio device over an image drive "D:" of three tracks: 4 s, 0.4 s and 2 s, the
// third with a 1 s PREGAP.
class CdDeviceTest : public ::testing::Test {
protected:
    CdDeviceTest() {
        // Track sizes are in CD frames, 75 a second: 300, 30 and 150, the last with a 75-frame
        // pregap.
        auto files = zorbel::testing::writeCdImage(folder.path(), "disc", {{300}, {30}, {150, true, 0, 75}});
        drive = std::make_shared<cd::CdDrive>("D:", cd::CdDrive::Kind::Image, files.cueSheet.string());
    }
    std::string ask(const std::string& command) {
        std::string reply;
        const ErrorNumber error = mci.send(command, reply);
        return error ? "error " + std::to_string(error) : reply;
    }

    zorbel::testing::TempFolder folder;
    std::shared_ptr<cd::CdDrive> drive;
    // The factory reads drive when a device is opened, after the constructor has set it; as the
    // last member the interpreter is also destroyed first, before the drive and the folder.
    Interpreter mci{{{"cdaudio", "CD", false, [this](const std::string&, ErrorNumber&) {
                          return makeCdDevice(drive);
                      }}}};
};

TEST_F(CdDeviceTest, AnswersTheTableOfContentsInEveryTimeFormat) {
    ASSERT_EQ(ask("open D: type cdaudio alias cd"), "1");  // the device id
    struct Case {
        const char* format;
        const char* query;
        const char* answer;
    };
    // Every position counts the 150 frames (2 s) before track 1: track 3 starts at 150 + 300 + 30
    // + 75 = 555 frames, which is 7400 ms or 00:07:30, and track 2's 30 frames plus the 75-frame
    // pregap make 105 frames, 1400 ms or 00:01:30. Lengths in tmsf are written as msf.
    const Case cases[] = {
        {"milliseconds", "number of tracks", "3"},
        {"milliseconds", "length", "7400"},  // 300 + 30 + 75 + 150 frames
        {"milliseconds", "start position", "2000"},
        {"milliseconds", "position", "2000"},
        {"milliseconds", "track length 1", "4000"},
        {"milliseconds", "track length 2", "1400"},  // holds track 3's pregap
        {"milliseconds", "position track 3", "7400"},
        {"msf", "length", "00:07:30"},
        {"msf", "position track 2", "00:06:00"},
        {"msf", "track length 3", "00:02:00"},
        {"tmsf", "position track 3", "03:00:00:00"},
        {"tmsf", "position", "01:00:00:00"},
        {"tmsf", "length", "00:07:30"},
        {"tmsf", "track length 2", "00:01:30"},
        {"tmsf", "current track", "1"},
        {"tmsf", "cdaudio type track 2", "audio"},
        {"tmsf", "media present", "true"},
        {"tmsf", "mode", "stopped"},
        {"tmsf", "track length 4", "error 282"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ask(std::string("set cd time format ") + c.format), "");
        EXPECT_EQ(ask(std::string("status cd ") + c.query), c.answer) << c.format << ": " << c.query;
    }
    // One second into track 3 lies in track 3, so the current track follows the seek.
    EXPECT_EQ(ask("seek cd to 3:00:01:00"), "");
    EXPECT_EQ(ask("status cd position"), "03:00:01:00");
    EXPECT_EQ(ask("status cd current track"), "3");
}

TEST_F(CdDeviceTest, TheDoorTakesTheDiscOutAndPlayWaitsForItsEnd) {
    ASSERT_EQ(ask("open D: type cdaudio alias cd"), "1");  // the device id
    ASSERT_EQ(ask("set cd time format tmsf"), "");
    EXPECT_EQ(ask("set cd door open"), "");
    EXPECT_EQ(ask("status cd mode"), "open");
    EXPECT_EQ(ask("status cd media present"), "false");
    EXPECT_EQ(ask("play cd"), "error 276");
    EXPECT_EQ(ask("set cd door closed"), "");
    EXPECT_EQ(ask("status cd media present"), "true");

    const auto started = std::chrono::steady_clock::now();
    // Playing track 2 up to track 3 covers 105 frames, 1.4 s, so the wait lasts at least 300 ms
    // and leaves the position at the start of track 3.
    EXPECT_EQ(ask("play cd from 2 to 3 wait"), "");
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    EXPECT_EQ(ask("status cd position"), "03:00:00:00");
    EXPECT_EQ(ask("status cd mode"), "stopped");
    // A range that runs backwards is refused.
    EXPECT_EQ(ask("play cd from 3 to 2"), "error 282");
    EXPECT_EQ(ask("close cd"), "");
}

}  // namespace
}  // namespace zorbel::mci
