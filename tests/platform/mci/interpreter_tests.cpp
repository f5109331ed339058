/*
 * Tests the command interpreter against the fake disc and file types: refused commands and their
 * error numbers, answers in each time format, the door, how aliases and device ids are shared and
 * freed, completion messages to a window, and waiting plays. The fixture gives the interpreter
 * fakeTypes, which points disc at the last disc opened, so a test can look at the disc's state and
 * end its play with finishPlay. The fake disc's tracks start at 150, 4650 and 15150 frames with
 * the lead-out at 22650, 75 frames a second, and the numbers below follow from them.
 */
#include "platform/mci/interpreter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "platform/mci/command_words.hpp"
#include "platform/mci/errors.hpp"
#include "platform/window/pump.hpp"
#include "platform/window/window.hpp"
#include "tests/platform/mci/fake_disc.hpp"

namespace zorbel::mci {
namespace {

using namespace std::chrono_literals;

// Error and reply together, so one EXPECT_EQ compares both and, through the printer below, shows
// both on failure.
struct Answer {
    ErrorNumber error;
    std::string reply;
    bool operator==(const Answer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Answer& answer) {
    return out << answer.error << " \"" << answer.reply << "\"";
}

class InterpreterTest : public ::testing::Test {
protected:
    // The callback window is kNoWindow unless a notify test passes one.
    Answer send(const std::string& command, window::WindowHandle callback = window::kNoWindow) {
        Answer answer{0, ""};
        answer.error = mci.send(command, answer.reply, callback);
        return answer;
    }
    void openDisc() { ASSERT_EQ(send("open fakedisc alias cd").error, kOk); }

    testing::FakeDisc* disc = nullptr;
    Interpreter mci{testing::fakeTypes(&disc)};
};

struct Case {
    const char* command;
    Answer expected;
};

// Every command runs on a fresh interpreter with the disc open as "cd" in milliseconds.
TEST_F(InterpreterTest, BadCommandsAnswerTheClassicErrorNumbers) {
    // Out-of-range values come from the disc: its first track starts at 2000 ms and the lead-out
    // is at 302000 ms, so 1000 and 302001 are refused, while a number too long for an integer is a
    // bad integer instead. Aliases match without regard to case, so CD clashes with cd. There are
    // two types, so name 3 is out of range.
    const Case cases[] = {
        {"", {kErrMissingCommandString, ""}},
        {" \t ", {kErrMissingCommandString, ""}},
        {"open \"song one", {kErrNoClosingQuote, ""}},
        {"frobnicate cd", {kErrUnrecognizedCommand, ""}},
        {"status cd frobs", {kErrUnrecognizedKeyword, ""}},
        {"status cd mode extra", {kErrUnrecognizedKeyword, ""}},
        {"play cd backwards", {kErrUnrecognizedKeyword, ""}},
        {"play", {kErrMissingDeviceName, ""}},
        {"play nosuch", {kErrInvalidDeviceName, ""}},
        {"close nosuch", {kErrInvalidDeviceName, ""}},
        {"status cd", {kErrMissingParameter, ""}},
        {"seek cd", {kErrMissingParameter, ""}},
        {"play cd from", {kErrMissingParameter, ""}},
        {"play cd from 3000 from 4000", {kErrDuplicateFlags, ""}},
        {"play cd from 12x", {kErrBadInteger, ""}},
        {"play cd from -5", {kErrBadInteger, ""}},
        {"play cd from 99999999999999999999999", {kErrBadInteger, ""}},
        {"play cd from 999999999", {kErrOutOfRange, ""}},
        {"play cd from 1000", {kErrOutOfRange, ""}},  // before the first track
        {"play cd from 9000 to 5000", {kErrOutOfRange, ""}},
        {"seek cd to 302001", {kErrOutOfRange, ""}},
        {"status cd position track 0", {kErrOutOfRange, ""}},
        {"status cd position track 4", {kErrOutOfRange, ""}},
        {"status cd length track x", {kErrBadInteger, ""}},
        {"status cd type track", {kErrMissingParameter, ""}},
        {"status cd mode track 1", {kErrUnrecognizedKeyword, ""}},
        {"set cd time format frames", {kErrBadTimeFormat, ""}},
        {"set cd door ajar", {kErrUnrecognizedKeyword, ""}},
        {"status all mode", {kErrCannotUseAll, ""}},
        {"open fakedisc alias all", {kErrCannotUseAll, ""}},
        {"open fakedisc alias CD", {kErrDuplicateAlias, ""}},
        {"open fakedisc alias", {kErrMissingParameter, ""}},
        {"open song.mp3 type nosuch", {kErrInvalidDeviceName, ""}},
        {"open nofile type fakefile", {kErrFileNotFound, ""}},
        {"open fakefile", {kErrFilenameRequired, ""}},
        {"open noextension", {kErrExtensionNotFound, ""}},
        {"open song.wav", {kErrInvalidDeviceName, ""}},  // its type is not among these types
        {"capability cd can fly", {kErrUnrecognizedKeyword, ""}},
        {"info cd product extra", {kErrUnrecognizedKeyword, ""}},
        {"info nosuch product", {kErrInvalidDeviceName, ""}},
        {"sysinfo all name 0", {kErrOutOfRange, ""}},
        {"sysinfo all name 3", {kErrOutOfRange, ""}},
        {"sysinfo all name x", {kErrBadInteger, ""}},
        {"sysinfo nosuch quantity", {kErrInvalidDeviceName, ""}},
        {"sysinfo all", {kErrMissingParameter, ""}},
    };
    for (const Case& c : cases) {
        // A fresh interpreter per case keeps one case's opens and plays from changing the next.
        testing::FakeDisc* fresh = nullptr;
        Interpreter own{testing::fakeTypes(&fresh)};
        std::string reply;
        ASSERT_EQ(own.send("open fakedisc alias cd", reply), kOk);
        Answer answer{0, ""};
        answer.error = own.send(c.command, answer.reply);
        EXPECT_EQ(answer, c.expected) << c.command;
    }
}

TEST_F(InterpreterTest, AVeryLongCommandIsRefusedAndALongUnknownWordIsAnUnknownCommand) {
    // One character past kMaxCommandLength is too long; exactly that length is parsed, as one
    // unknown word.
    EXPECT_EQ(send(std::string(kMaxCommandLength + 1, 'x')).error, kErrParamOverflow);
    EXPECT_EQ(send(std::string(kMaxCommandLength, 'x')).error, kErrUnrecognizedCommand);
    // A quoted name of that size is still read whole and only then not found.
    EXPECT_EQ(send("play \"" + std::string(kMaxCommandLength - 10, 'n') + "\"").error, kErrInvalidDeviceName);
}

TEST_F(InterpreterTest, ACommandEndsAtItsFirstNul) {
    using namespace std::string_literals;
    openDisc();
    // The s literals keep the NULs inside the string; everything after the first is ignored, so a
    // quote opened before it never closes.
    EXPECT_EQ(send("status cd mode\0 bogus words"s), (Answer{kOk, "stopped"}));
    EXPECT_EQ(send("status cd\0 mode"s).error, kErrMissingParameter);
    EXPECT_EQ(send("\0status cd mode"s).error, kErrMissingCommandString);
    EXPECT_EQ(send("open \"song\0 one\""s).error, kErrNoClosingQuote);
}

TEST_F(InterpreterTest, QueriesAnswerInMillisecondsByDefault) {
    openDisc();
    // Length is 22650 - 150 = 22500 frames, 300000 ms; track 2 runs 15150 - 4650 = 10500 frames,
    // 140000 ms; the position starts at 150 frames, 2000 ms, and track 2 at 4650 frames, 62000 ms.
    const Case cases[] = {
        {"status cd mode", {kOk, "stopped"}},
        {"status cd number of tracks", {kOk, "3"}},
        {"status cd length", {kOk, "300000"}},
        {"status cd length track 2", {kOk, "140000"}},
        {"status cd position", {kOk, "2000"}},
        {"status cd position track 2", {kOk, "62000"}},
        {"status cd start position", {kOk, "2000"}},
        {"status cd current track", {kOk, "1"}},
        {"status cd time format", {kOk, "milliseconds"}},
        {"status cd media present", {kOk, "true"}},
        {"status cd ready", {kOk, "true"}},
        {"status cd type track 2", {kOk, "audio"}},
        {"STATUS CD MODE", {kOk, "stopped"}},
        {"capability cd can eject", {kOk, "true"}},
        {"capability cd can record", {kOk, "false"}},
        {"capability cd device type", {kOk, "fakedisc"}},
        {"info cd product", {kOk, "Fake Disc Drive"}},
        {"info fakefile product", {kOk, "Fake File Player"}},
        {"sysinfo all quantity", {kOk, "2"}},
        {"sysinfo all name 1", {kOk, "fakedisc"}},
        {"sysinfo all name 2", {kOk, "fakefile"}},
        {"sysinfo fakefile quantity", {kOk, "1"}},
        {"sysinfo all quantity open", {kOk, "1"}},
        {"sysinfo all name 1 open", {kOk, "cd"}},
        {"sysinfo fakefile quantity open", {kOk, "0"}},
        {"set cd time format ms", {kOk, ""}},
        {"stop cd", {kOk, ""}},
    };
    // These share one interpreter, so the two commands that change state come last.
    for (const Case& c : cases) EXPECT_EQ(send(c.command), c.expected) << c.command;
}

TEST_F(InterpreterTest, MsfAndTmsfTextsFollowTheTracks) {
    openDisc();
    ASSERT_EQ(send("set cd time format msf").error, kOk);
    EXPECT_EQ(send("status cd time format").reply, "msf");
    // In msf the disc's absolute frame is split into minutes, seconds and frames: 150 frames is
    // 00:02:00 and 4650 frames is 01:02:00.
    EXPECT_EQ(send("status cd position").reply, "00:02:00");
    EXPECT_EQ(send("status cd length").reply, "05:00:00");
    EXPECT_EQ(send("status cd length track 2").reply, "02:20:00");
    EXPECT_EQ(send("status cd position track 2").reply, "01:02:00");
    // 1 min 32 s 10 frames is (60 + 32) × 75 + 10 = 6910 frames.
    ASSERT_EQ(send("seek cd to 01:32:10").error, kOk);
    EXPECT_EQ(disc->position(), 6910);
    // Seconds past 59 or frames past 74 are out of range; a fourth field is no msf number.
    EXPECT_EQ(send("seek cd to 1:60").error, kErrOutOfRange);
    EXPECT_EQ(send("seek cd to 1:00:75").error, kErrOutOfRange);
    EXPECT_EQ(send("seek cd to 1:2:3:4").error, kErrBadInteger);

    ASSERT_EQ(send("set cd time format tmsf").error, kOk);
    // Position 6910 is 2260 frames into track 2, which starts at 4650: 30 s and 10 frames.
    EXPECT_EQ(send("status cd position").reply, "02:00:30:10");
    EXPECT_EQ(send("status cd current track").reply, "2");
    EXPECT_EQ(send("status cd position track 3").reply, "03:00:00:00");
    EXPECT_EQ(send("status cd length track 1").reply, "01:00:00");  // lengths in tmsf are msf
    EXPECT_EQ(send("status cd length").reply, "05:00:00");
    // The end is the lead-out, 7500 frames (1:40) into track 3; the start is the beginning of
    // track 1.
    ASSERT_EQ(send("seek cd to end").error, kOk);
    EXPECT_EQ(send("status cd position").reply, "03:01:40:00");
    ASSERT_EQ(send("seek cd to start").error, kOk);
    EXPECT_EQ(send("status cd position").reply, "01:00:00:00");
    // A lone number in tmsf is a track, and the disc has only tracks 1 to 3.
    EXPECT_EQ(send("seek cd to 4").error, kErrOutOfRange);
    EXPECT_EQ(send("seek cd to 0").error, kErrOutOfRange);
    ASSERT_EQ(send("play cd from 1 to 2").error, kOk);
    // Playing to track 2 stops at its start, frame 4650.
    EXPECT_EQ(disc->playTo, 4650);
    EXPECT_EQ(send("status cd mode").reply, "playing");
}

TEST_F(InterpreterTest, DevicesCountedInMillisecondsRefuseMsf) {
    // The file type counts in milliseconds, so msf and tmsf are refused, and the whole file is one
    // track of 60000 ms.
    ASSERT_EQ(send("open song1.mid type fakefile alias tune").error, kOk);
    EXPECT_EQ(send("set tune time format msf").error, kErrBadTimeFormat);
    EXPECT_EQ(send("set tune time format tmsf").error, kErrBadTimeFormat);
    EXPECT_EQ(send("status tune number of tracks").reply, "1");
    EXPECT_EQ(send("status tune length track 1").reply, "60000");
}

TEST_F(InterpreterTest, TheDoorTakesTheDiscOutUntilItCloses) {
    openDisc();
    ASSERT_EQ(send("set cd door open").error, kOk);
    EXPECT_EQ(send("status cd mode").reply, "open");
    EXPECT_EQ(send("status cd media present").reply, "false");
    // While the door is open, anything that needs the disc is not ready, but a word the command
    // does not know is still reported as unknown.
    EXPECT_EQ(send("status cd position").error, kErrDeviceNotReady);
    EXPECT_EQ(send("status cd length track 1").error, kErrDeviceNotReady);
    EXPECT_EQ(send("status cd frobs").error, kErrUnrecognizedKeyword);
    EXPECT_EQ(send("play cd").error, kErrDeviceNotReady);
    EXPECT_EQ(send("seek cd to start").error, kErrDeviceNotReady);
    ASSERT_EQ(send("set cd door closed").error, kOk);
    // Closing the door leaves the disc stopped, since setDoor stops it.
    EXPECT_EQ(send("status cd mode").reply, "stopped");
    ASSERT_EQ(send("set cd audio all off").error, kOk);
    EXPECT_FALSE(disc->audioOn);
    // One set command can carry several settings, and all of them apply.
    ASSERT_EQ(send("set cd audio on time format msf").error, kOk);
    EXPECT_TRUE(disc->audioOn);
    EXPECT_EQ(send("status cd time format").reply, "msf");
}

TEST_F(InterpreterTest, NamesAreSharedAndReleasedAndIdsReused) {
    // Ids start at 1, and the reply of an open is its id.
    EXPECT_EQ(send("open fakedisc"), (Answer{kOk, "1"}));
    // Without an alias the element is the name, so opening the same disc twice clashes.
    EXPECT_EQ(send("open fakedisc").error, kErrDeviceOpen);
    EXPECT_EQ(send("open \"song one.mid\" type fakefile"), (Answer{kOk, "2"}));
    // Names match without regard to case, quoted ones too.
    EXPECT_EQ(send("status \"SONG ONE.MID\" mode").reply, "stopped");
    // type!element names the type before the element.
    EXPECT_EQ(send("open fakefile!song2.mid alias second"), (Answer{kOk, "3"}));
    EXPECT_EQ(send("sysinfo fakefile quantity open").reply, "2");
    ASSERT_EQ(send("close fakedisc").error, kOk);
    // The id freed by the close is handed out again.
    EXPECT_EQ(send("open fakedisc alias again"), (Answer{kOk, "1"}));
    // all reaches every open device.
    ASSERT_EQ(send("play all").error, kOk);
    EXPECT_EQ(send("status second mode").reply, "playing");
    ASSERT_EQ(send("stop all").error, kOk);
    EXPECT_EQ(send("status second mode").reply, "stopped");
    ASSERT_EQ(send("close all").error, kOk);
    EXPECT_EQ(send("sysinfo all quantity open").reply, "0");
    EXPECT_EQ(send("status second mode").error, kErrInvalidDeviceName);
}

// Records the completion messages a window receives.
class NotifyWindow {
public:
    // The window's proc keeps the wParam and lParam of each completion message, in order; the
    // destructor destroys the window.
    NotifyWindow() {
        window::WindowOptions options;
        options.className = "NotifyTarget";
        options.proc = [this](window::WindowHandle, uint32_t message, intptr_t wParam, intptr_t lParam) -> intptr_t {
            if (message == kNotifyMessage) received.emplace_back(wParam, lParam);
            return 0;
        };
        handle = window::createWindow(options);
    }
    ~NotifyWindow() { window::destroyWindow(handle); }
    // The predicate never holds, so this pumps messages for the full 20 ms and delivers what was
    // posted.
    void pump() { window::runUntil([] { return false; }, 20ms); }

    window::WindowHandle handle;
    std::vector<std::pair<intptr_t, intptr_t>> received;
};

TEST_F(InterpreterTest, NotifyPostsTheCompletionMessage) {
    NotifyWindow target;
    ASSERT_EQ(send("open fakedisc alias cd notify", target.handle).error, kOk);
    target.pump();
    // An open with notify reports success at once; lParam is the device id, 1.
    EXPECT_EQ(target.received, (std::vector<std::pair<intptr_t, intptr_t>>{{kNotifySuccessful, 1}}));

    target.received.clear();
    ASSERT_EQ(send("play cd notify", target.handle).error, kOk);
    target.pump();
    EXPECT_TRUE(target.received.empty()) << "a play reports when it ends";
    // A new play with notify supersedes the first one's request, and the second then succeeds when
    // the test ends the play.
    ASSERT_EQ(send("play cd from 5000 notify", target.handle).error, kOk);
    disc->finishPlay();
    target.pump();
    EXPECT_EQ(target.received,
              (std::vector<std::pair<intptr_t, intptr_t>>{{kNotifySuperseded, 1}, {kNotifySuccessful, 1}}));

    target.received.clear();
    ASSERT_EQ(send("play cd notify", target.handle).error, kOk);
    // Stopping a play that had asked for notify reports it aborted.
    ASSERT_EQ(send("stop cd").error, kOk);
    target.pump();
    EXPECT_EQ(target.received, (std::vector<std::pair<intptr_t, intptr_t>>{{kNotifyAborted, 1}}));
}

TEST_F(InterpreterTest, WaitReturnsWhenThePlayHasEnded) {
    openDisc();
    // The other thread asks for the mode while the main thread is still inside play wait, then
    // ends the play, so the wait lasts at least the 100 ms sleep.
    std::thread ender([this] {
        std::this_thread::sleep_for(100ms);
        std::string reply;
        // Other commands go on while the play waits.
        EXPECT_EQ(mci.send("status cd mode", reply), kOk);
        EXPECT_EQ(reply, "playing");
        disc->finishPlay();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(send("play cd wait").error, kOk);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_EQ(send("status cd mode").reply, "stopped");
    // Joined only after the wait has returned, since the thread is what ends it.
    ender.join();
}

}  // namespace
}  // namespace zorbel::mci
