// The API class's logic against a stand-in main window of this process: which members send or
// post what, and when they post nothing. (The whole round trip to the stand-in player program
// is tested through the Python module.)

#include <gtest/gtest.h>

#include <limits>

#include "frame/ref.hpp"
#include "platform/registry/registry.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/pump.hpp"
#include "remote/api.hpp"
#include "remote/tag_readers.hpp"
#include "tests/platform/window/recording_window.hpp"
#include "tests/support/errors.hpp"

namespace zorbel::remote {
namespace {

using window::WM_COMMAND;
using window::WM_USER;
using window::testing::RecordingWindow;

// A main window whose play state and track length the test sets; queries are answered from them.
class ApiTest : public ::testing::Test {
protected:
    // Requests are answered from the fixture's fields. Request 104 gives playState. Request 105
    // gives lengthSeconds for argument 1 and 1234 otherwise. Request 122 gives 0 for argument 0
    // and 1 otherwise. Any other request gives 0. queries() below matches the request number
    // against lParam.
    ApiTest() {
        main.on(WM_USER, [this](intptr_t argument, intptr_t request) -> intptr_t {
            if (request == 104) return playState;
            if (request == 105) return argument == 1 ? lengthSeconds : 1234;
            if (request == 122) return argument == 0 ? 0 : 1;
            return 0;
        });
    }

    // The commands posted so far, delivered by one pump.
    std::vector<intptr_t> postedCommands() {
        // Posted commands show up in the recording only once the queue is pumped; queries() counts
        // its entries without pumping.
        window::pumpOnce();
        std::vector<intptr_t> commands;
        for (const auto& r : main.received()) {
            if (r.message == WM_COMMAND) commands.push_back(r.wParam);
        }
        return commands;
    }
    // Counts WM_USER messages carrying this request in lParam, among everything recorded since the
    // last clear().
    size_t queries(intptr_t request) {
        size_t n = 0;
        for (const auto& r : main.received()) n += r.message == WM_USER && r.lParam == request;
        return n;
    }

    RecordingWindow main{"Winamp v1.x"};
    Ref<API> api{new API()};
    intptr_t playState = 0;
    intptr_t lengthSeconds = 180;
};

// main.clear() resets the recording for each play state. Playing makes all three calls succeed,
// with three commands posted in all. States 0 and 3 let pause report true but post nothing. State
// 2 makes every call false.
TEST_F(ApiTest, CommandsThatDependOnThePlayState) {
    struct Case {
        intptr_t state;
        bool pauseResult, fwdResult;
        std::vector<intptr_t> posted;
    };
    const Case cases[] = {
        {0, true, false, {}},                             // stopped: nothing posted
        {3, true, false, {}},                             // paused: nothing posted
        {1, true, true, {40046, 40060, 40061}},           // playing
        {2, false, false, {}},                            // a state the library does not know
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        main.clear();
        playState = c.state;
        EXPECT_EQ(api->PauseWinAmpPlay(), c.pauseResult);
        EXPECT_EQ(api->FWDWinAmp(), c.fwdResult);
        EXPECT_EQ(api->RWDWinAmp(), c.fwdResult);
        EXPECT_EQ(postedCommands(), c.posted);
    }
}

// The time in milliseconds is checked against lengthSeconds * 1000. 180001 exceeds 180000 and is
// refused before request 106 is ever sent; 180000 passes, sends it once and leaves time unchanged.
// With 3,000,000 seconds the product, 3,000,000,000, exceeds 2,147,483,647, so kOverflow is
// raised.
TEST_F(ApiTest, GoToTimeChecksTheTrackLengthFirst) {
    int32_t time = 180001;
    EXPECT_FALSE(api->GoToTime(time));
    EXPECT_EQ(queries(106), 0u);
    time = 180000;  // the end itself is accepted
    EXPECT_TRUE(api->GoToTime(time));
    EXPECT_EQ(queries(106), 1u);
    EXPECT_EQ(time, 180000);

    lengthSeconds = 3'000'000;  // times 1000 leaves the 32-bit range
    EXPECT_EQ(testing::errorOf([&] { api->GoToTime(time); }), err::kOverflow);
}

// 40000 exceeds the int16 maximum of 32767 and raises kOverflow; 3 comes back as it is.
TEST_F(ApiTest, APlayStateBeyondSixteenBitsIsAnOverflow) {
    playState = 40000;
    EXPECT_EQ(testing::errorOf([&] { api->WinAmpIsPlaying(); }), err::kOverflow);
    playState = 3;
    EXPECT_EQ(api->WinAmpIsPlaying(), 3);
}

// CurPos receives the 1234 that request 105 gives for arguments other than 1, and GetTrackLength
// receives the 180 for argument 1. SetVolume reports false for level 0. After one pump, exactly
// these four commands have been posted, and KillWinAmp's WM_CLOSE also arrives only after a pump.
TEST_F(ApiTest, QueriesAndPlainCommands) {
    EXPECT_EQ(api->CurPos(), 1234);
    EXPECT_EQ(api->GetTrackLength(), 180);
    int16_t level = 200;
    EXPECT_TRUE(api->SetVolume(level));
    level = 0;
    EXPECT_FALSE(api->SetVolume(level));
    EXPECT_TRUE(api->StartWinAmpPlay());
    EXPECT_TRUE(api->StopWinAmpPlay());
    EXPECT_TRUE(api->FileOpenDLG());
    EXPECT_EQ(queries(101), 1u);  // the dialog clears the playlist first
    EXPECT_TRUE(api->AboutWinAmpDLG());
    EXPECT_EQ(postedCommands(), (std::vector<intptr_t>{40045, 40047, 40029, 40041}));
    EXPECT_EQ(api->KillWinAmp(), 1);
    window::pumpOnce();
    EXPECT_EQ(main.count(window::WM_CLOSE), 1u);
}

// With no recording window in this test, the path query gives "0", the queries give 0 and window
// commands give false. StartWinAmp and PauseWinAmpPlay still report true.
TEST(ApiWithoutPlayer, NothingRegisteredMeansNothingStartedAndZeroAnswers) {
    Ref<API> api(new API());
    EXPECT_EQ(api->WinAmpPfad(), "0");
    EXPECT_TRUE(api->StartWinAmp());
    EXPECT_EQ(api->CurPos(), 0);
    EXPECT_EQ(api->WinAmpIsPlaying(), 0);
    EXPECT_FALSE(api->StartWinAmpPlay());
    EXPECT_TRUE(api->PauseWinAmpPlay());  // state 0 reads as stopped
    EXPECT_EQ(api->KillWinAmp(), 0);
    EXPECT_FALSE(api->HideWinAmp());
    EXPECT_FALSE(api->ShowWinAmp());
}

// The default value of the open-command key decides the result. Its first token, quoted or not (an
// unmatched leading quote is dropped), is returned when its file name matches the expected program
// in any letter case. Another program gives "", while the one-letter text and a DWORD give "0".
// String, expand-string and multi-string values (first element) are all read.
TEST(ApiWithoutPlayer, WinampPathFromTheRegisteredCommand) {
    const char* key = "Winamp.File\\shell\\open\\command";
    struct Case {
        registry::Value value;
        const char* path;
    };
    const Case cases[] = {
        {registry::Value::ofString("\"C:/Prog/Winamp/winamp.exe\" \"%1\""), "C:/Prog/Winamp/winamp.exe"},
        {registry::Value::ofString("/opt/WINAMP.EXE /x"), "/opt/WINAMP.EXE"},
        {registry::Value::ofExpandString("\"/a/winamp.exe"), "/a/winamp.exe"},
        {registry::Value::ofMultiString({"/m/winamp.exe", "x"}), "/m/winamp.exe"},
        {registry::Value::ofString("/opt/other.exe"), ""},
        {registry::Value::ofString("w"), "0"},
        {registry::Value::ofDWord(5), "0"},
    };
    Ref<API> api(new API());
    for (const Case& c : cases) {
        registry::writeValue(registry::Hive::ClassesRoot, key, "", c.value);
        EXPECT_EQ(api->WinAmpPfad(), c.path) << c.value.asText();
    }
    // Removes the key so that later tests in the process find nothing registered.
    registry::deleteKey(registry::Hive::ClassesRoot, "Winamp.File");
}

// The library's own genre table: 0 through 124 have names, spelled as listed here, while 125 and
// -1 give an empty string.
TEST(BraxtelGenres, OwnSpellingsAndRange) {
    const std::pair<int, const char*> cases[] = {{0, "Blues"},       {27, "Trip-Hop"},  {40, "AlternRock"},
                                                 {59, "Gangsta"},    {62, "Pop/Funk"},  {67, "Psychadelic"},
                                                 {89, "Bluegrass"},  {90, "Avantgarde"}, {123, "Acapella"},
                                                 {124, "Euro-House"}, {125, ""},        {-1, ""}};
    for (const auto& [number, name] : cases) EXPECT_EQ(braxtelGenreName(number), name) << number;
}

}  // namespace
}  // namespace zorbel::remote
