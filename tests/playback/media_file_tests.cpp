/*
 * Tests MediaFile against real files written into a temporary folder for each test. They cover
 * which output driver claims a file, how a failed open is reported, and how Play, Pause, StopPlay
 * and CloseFile move GetStatus (0 closed, 1 open, 2 playing) and PlayState. They also cover when
 * EndOfMedia and UserCanceled arrive relative to appended silence and the end poll, the player
 * window, and master volume fades. Events and timers are delivered only while the thread's queue
 * is pumped, so the tests wait through pumpUntil or window::runUntil. EventLog records the events
 * and EveryPump runs checks between pumps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/text.hpp"
#include "platform/audio/engine.hpp"
#include "platform/system/registry_values.hpp"
#include "platform/window/input.hpp"
#include "platform/window/pump.hpp"
#include "platform/window/window.hpp"
#include "platform/window/window_state.hpp"
#include "playback/media_file.hpp"
#include "playback/output_drivers.hpp"
#include "tests/playback/media_file_test_support.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/module_fixture.hpp"
#include "tests/support/mp3_fixture.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::playback {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::EventLog;
using testing::EveryPump;

// PlayState while sound plays; the player control reports 1 when paused, and 0 is reported when
// stopped or when the module engine is paused.
constexpr int32_t kPlaying = 2;

using testing::errorOf;

// The error a piece of code raises; a default one when it raises none.
Error caught(const std::function<void()>& code) {
    // Only Error is caught and any other exception passes out; with nothing thrown the result is
    // Error(0, ""), so a caller can always compare number() with an expected code.
    try {
        code();
    } catch (const Error& e) {
        return e;
    }
    return Error(0, "");
}

// Elapsed steady time as a double, e.g. 1.25 after 1250 ms.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class MediaFileTest : public ::testing::Test {
protected:
    // A stereo WAV file of noise lasting `seconds`.
    std::string wav(const std::string& name, double seconds = 0.3) {
        // The cast truncates; e.g. 2 seconds give 88200 frames at kRate.
        const auto frames = static_cast<size_t>(seconds * testing::kRate);
        const std::filesystem::path path = folder / name;
        testing::writeFile(path, testing::wavBytes(testing::noise(frames), 2));
        return path.string();
    }
    // A module of `orders` orders of 0.64 s each.
    std::string module(const std::string& name, int orders = 1) {
        testing::ModuleSpec spec;
        // One entry per order, all pattern 0; e.g. orders = 2 gives {0, 0}, a song of 1.28 s.
        spec.orders.assign(static_cast<size_t>(orders), 0);
        return testing::writeModuleFile(folder / name, spec);
    }
    std::string bytes(const std::string& name, const std::string& content) {
        testing::writeFile(folder / name, content);
        return (folder / name).string();
    }
    // Checks done before every slice of at most 5 ms of pumping; returns false only once the
    // deadline has passed with done still false.
    static bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = Clock::now() + timeout;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            window::runUntil(done, 5ms);
        }
        return true;
    }

    testing::TempFolder folder;
    // A fresh MediaFile for each test; tests that need several files, or need to release one, make
    // their own.
    Ref<MediaFile> file = makeRef<MediaFile>();
};

// The current output driver list as strings, in list order.
std::vector<std::string> driverNames(MediaFile& file) {
    std::vector<std::string> names;
    for (const Variant& v : file.OutputDrivers()->items().items()) names.push_back(v.toString());
    return names;
}

// One entry per name, in the given order.
KeyedCollection driverList(std::initializer_list<const char*> names) {
    KeyedCollection list;
    for (const char* name : names) list.add(Variant(name));
    return list;
}

// Claims ignore the case of the extension ("MOD", "AIFC") and trailing blanks ("tune.It "). A dot
// in a folder name is no extension, and an extension nobody claims yields "".
TEST_F(MediaFileTest, DriversClaimFilesByExtensionInListOrder) {
    EXPECT_EQ(driverNames(*file), (std::vector<std::string>{"MP2", "Midas"}));
    const KeyedCollection standard = driverList({"MP2", "Midas"});
    struct Case {
        const char* file;
        const char* driver;
    } cases[] = {
        {"/music/song.MOD", "Midas"}, {"/music/song.mp3", "MP2"}, {"clip.xyz", ""},    {"/music.d/noext", ""},
        {"tune.It ", "Midas"},        {"a.wav", "MP2"},           {"snd.AIFC", "MP2"}, {"x.ogg", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(driverForFile(standard, c.file), c.driver) << c.file;
    // The entry is returned as stored; the first claiming driver wins.
    EXPECT_EQ(driverForFile(driverList({" midas ", "MP2"}), "a.xm"), " midas ");
    // Neither "mikmod" nor "other" claims .xm, so the search goes on to "Midas".
    EXPECT_EQ(driverForFile(driverList({"mikmod", "other", "Midas"}), "a.xm"), "Midas");
    // Engine lookup ignores case and leading blanks in the driver name.
    EXPECT_EQ(engineOfDriver(" WinAmp2"), Engine::RemotePlayer);
    EXPECT_EQ(engineOfDriver("MIDAS"), Engine::ModulePlayer);
    EXPECT_EQ(engineOfDriver("mci"), Engine::PlayerControl);
}

TEST_F(MediaFileTest, MciClaimsTheRegisteredExtensionsAndWinampItsConfiguredOnes) {
    const char* mciKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\MCI Extensions";
    const char* winampKey = "Applications\\Winamp.exe";
    // Declared before any write, so its destructor removes both keys however the test body ends.
    struct Cleanup {  // the registry root is the test program's: leave it as found
        const char* mci;
        const char* winamp;
        ~Cleanup() {
            system::deleteRegistryKey(system::kHiveLocalMachine, mci);
            system::deleteRegistryKey(system::kHiveClassesRoot, winamp);
        }
    } cleanup{mciKey, winampKey};
    // Registering "ogg" under the MCI extensions key makes "mci" claim it. The lookup ignores the
    // case of the extension and blanks around the driver name, and an empty extension is never
    // claimed.
    system::writeRegistryValue(system::kHiveLocalMachine, mciKey, "ogg", "MPEGVideo");
    EXPECT_TRUE(driverClaims(" MCI", "OGG"));
    EXPECT_FALSE(driverClaims("mci", "flac"));
    EXPECT_FALSE(driverClaims("mci", ""));

    // No outside player installed: the default list.
    EXPECT_EQ(winampFolder(), "");
    EXPECT_TRUE(driverClaims("winamp2", "m3u"));
    EXPECT_FALSE(driverClaims("winamp2", "ogg"));
    // An installed one with its own list.
    testing::writeFile(folder / "Winamp Folder" / "winamp.ini", "[Winamp]\nextlist=MP3:WAV\n");
    // winampFolder is taken from the quoted executable path in the shell open command.
    const std::string command = "\"" + (folder / "Winamp Folder" / "winamp.exe").string() + "\" \"%1\"";
    system::writeRegistryValue(system::kHiveClassesRoot, "Applications\\Winamp.exe\\shell\\open\\command", "", command);
    EXPECT_EQ(winampFolder(), (folder / "Winamp Folder").string());
    EXPECT_TRUE(driverClaims("WinAmp2", "mp3"));
    EXPECT_TRUE(driverClaims("winamp2", "wav"));
    EXPECT_FALSE(driverClaims("winamp2", "mp2"));
}

// NotifyDriverAdded starts the named driver and removes it from the list if it cannot start. Only
// the first entry matching it, ignoring case and blanks, leaves: "mci" goes and the later "MCI"
// stays. Names not listed, and drivers that start, change nothing.
TEST_F(MediaFileTest, DriversThatCannotStartLeaveTheList) {
    KeyedCollection& drivers = file->OutputDrivers()->items();
    drivers.add(Variant("mci"));
    drivers.add(Variant("Other"));
    drivers.add(Variant("MCI"));
    file->NotifyDriverAdded(" MCI ");
    EXPECT_EQ(driverNames(*file), (std::vector<std::string>{"MP2", "Midas", "Other", "MCI"}));
    file->NotifyDriverAdded("mikmod");  // not listed: nothing to remove
    file->NotifyDriverAdded("midas");   // starts: stays
    EXPECT_EQ(driverNames(*file), (std::vector<std::string>{"MP2", "Midas", "Other", "MCI"}));
    // A listed "winamp2" that never started has no engine to open the file with.
    drivers.add(Variant("winamp2"), std::nullopt, Variant(1));
    EXPECT_EQ(driverForFile(drivers, "a.wav"), "winamp2");
    // Opening then fails with kObjectNotSet and the file stays closed.
    EXPECT_EQ(errorOf([&] { file->OpenFile(wav("a.wav")); }), err::kObjectNotSet);
    EXPECT_EQ(file->GetStatus(), 0);
}

TEST_F(MediaFileTest, FileKeepsTheExactNameItIsGiven) {
    const std::string song = wav("Song Title.WAV");
    // Blanks around the name are trimmed before it is stored.
    file->setFile("  " + song + " ");
    EXPECT_EQ(file->File(), song);
    const std::string other = wav("other.wav");
    // A name differing only in case, a missing file and a folder are all ignored, and the earlier
    // name stays.
    for (const std::string& ignored :
         {text::toLower(song), (folder / "missing.wav").string(), folder.path().string()}) {
        file->setFile(ignored);
        EXPECT_EQ(file->File(), song) << ignored;
    }
    // An empty name opens the name already set.
    ASSERT_EQ(file->OpenFile(""), 1);
    file->setFile(other);  // while open: ignored
    EXPECT_EQ(file->File(), song);
    // A second open while open returns 0 and keeps the file that is already open.
    EXPECT_EQ(file->OpenFile(other), 0);  // already open: nothing changes
    EXPECT_EQ(file->File(), song);
    file->CloseFile();
    // CloseFile clears the name, so the following Play has nothing to open and OpenFile("") fails.
    EXPECT_EQ(file->File(), "");
    file->Play();  // nothing named: nothing plays
    EXPECT_EQ(file->GetStatus(), 0);
    EXPECT_EQ(file->OpenFile(""), 0);
}

TEST_F(MediaFileTest, UnopenableFilesReportTheGermanOpenMessage) {
    // A folder carrying a sound extension must fail like a broken file.
    std::filesystem::create_directory(folder / "folder.mp3");
    // A valid WAV in memory, used cut to 30 bytes and, under an .xm name, as a module that does
    // not load.
    std::string riff = testing::wavBytes(testing::noise(1000), 2);
    struct Case {
        std::string file;
        bool module;
    } cases[] = {
        {bytes("empty.wav", ""), false},
        {bytes("truncated.wav", riff.substr(0, 30)), false},
        {bytes("text.mp3", "This is not a sound at all.\n"), false},
        {(folder / "folder.mp3").string(), false},
        {(folder / "missing.wav").string(), false},
        {bytes("empty.mod", ""), true},
        {bytes("sound.xm", riff), true},
    };
    for (const Case& c : cases) {
        // A fresh log for each case, unregistered at the end of each iteration.
        EventLog events(*file);
        // Reset so that each case must set its own code.
        file->LastErrorCode = 0;
        EXPECT_EQ(file->OpenFile(c.file), 0) << c.file;
        EXPECT_EQ(file->GetStatus(), 0);
        EXPECT_EQ(file->File(), c.file);  // a failed open keeps the name
        EXPECT_EQ(file->PlayState(), 0);
        EXPECT_NE(file->LastErrorCode, 0) << c.file;
        // Modules report the fixed kModuleErrorCode with a German description. Other files carry
        // the engine's description, and their player window is destroyed after the failure.
        if (c.module) {
            EXPECT_EQ(file->LastErrorCode, MediaFile::kModuleErrorCode);
            EXPECT_EQ(file->LastErrorDesc, "Modul kann nicht geladen werden");
        } else {
            EXPECT_FALSE(file->LastErrorDesc.empty()) << c.file;
            EXPECT_FALSE(window::isWindow(file->playerWindowHandle())) << "the player window is unloaded";
        }
        // The German prefix with the quoted name, then CRLF, the description and the code in
        // parentheses.
        EXPECT_EQ(file->LastErrorText, "Beim Öffnen der Datei \"" + c.file + "\" ist ein Fehler aufgetreten:\r\n" +
                                           file->LastErrorDesc + " (" + std::to_string(file->LastErrorCode) + ")");
        EXPECT_TRUE(events.seen().empty()) << "OpenFile raises no event";
    }
    // Play on a closed file with an unopenable name tries to open it and plays nothing.
    file->LastErrorText.clear();
    // The remembered name is the last case's sound.xm, so Play tries to open it and fails the same
    // way.
    file->Play();
    EXPECT_EQ(file->GetStatus(), 0);
    EXPECT_NE(file->LastErrorText.find("Beim Öffnen der Datei"), std::string::npos);
}

TEST_F(MediaFileTest, VanishingAndMisnamedFiles) {
    // Removed after the open: the engines hold what they need and play to the end.
    for (const std::string& song : {wav("gone.wav", 0.2), module("gone.mod")}) {
        auto media = makeRef<MediaFile>();
        EventLog events(*media);
        ASSERT_EQ(media->OpenFile(song), 1) << song;
        std::filesystem::remove(song);
        media->Play();
        // The module engine renders the remaining song at once instead of in real time.
        if (song.ends_with(".mod")) {
            ASSERT_TRUE(audio::Engine::instance().renderAhead(1.0));
        }
        // Each file's end is still reported once, and the file stays open at status 1.
        EXPECT_TRUE(pumpUntil([&] { return events.count("EndOfMedia") == 1; })) << song;
        EXPECT_EQ(media->GetStatus(), 1);
    }
    // Named, then removed before the open: the open fails with its message.
    const std::string named = wav("named.wav");
    // Accepted because the file exists at this point; the removal comes after.
    file->setFile(named);
    std::filesystem::remove(named);
    file->Play();
    EXPECT_EQ(file->GetStatus(), 0);
    EXPECT_EQ(file->LastErrorText.rfind("Beim Öffnen der Datei \"" + named + "\"", 0), 0u);
    // A module named as a sound file goes to the player control, which plays it or says why not.
    const std::string misnamed = (folder / "tune.wav").string();
    // A module renamed to .wav is routed by its extension, not by its content.
    std::filesystem::rename(module("tune.mod"), misnamed);
    file->LastErrorCode = 0;
    const int32_t opened = file->OpenFile(misnamed);
    EXPECT_EQ(file->GetStatus(), opened);
    // Either outcome passes if status and error agree: opened 1 with status 1 and no error, or 0
    // with an error code set.
    EXPECT_EQ(opened == 0, file->LastErrorCode != 0);
    file->CloseFile();
}

TEST_F(MediaFileTest, AModulePlaysThroughTheModuleEngineAndItsEndIsPolled) {
    EventLog events(*file);
    ASSERT_EQ(file->OpenFile(module("tune.mod", 2)), 1);
    EXPECT_EQ(file->GetStatus(), 1);
    EXPECT_EQ(file->PlayState(), 0);
    // A module's Length counts orders, 2 here, not seconds; volume and Codecs stay at 0 and "" for
    // the module engine.
    EXPECT_EQ(file->Length(), 2);
    EXPECT_EQ(file->volume(), 0);
    EXPECT_EQ(file->Codecs(), "");
    file->Play();
    EXPECT_EQ(file->GetStatus(), 2);
    EXPECT_EQ(file->PlayState(), kPlaying);
    // A module's end is found by a timer poll, which runs only while the module plays.
    EXPECT_TRUE(file->endPollEnabled());
    file->Pause();  // the module player stops; the state stays
    EXPECT_EQ(file->PlayState(), 0);
    EXPECT_EQ(file->GetStatus(), 2);
    EXPECT_FALSE(file->endPollEnabled());
    file->Play();
    EXPECT_EQ(file->PlayState(), kPlaying);
    // Position also counts orders: 1 is the second and last order.
    file->setPosition(1);
    EXPECT_EQ(file->position(), 1);
    // The last order lasts 0.64 s; the engine renders it at once.
    ASSERT_TRUE(audio::Engine::instance().renderAhead(1.0));
    Clock::time_point stopped;
    // Records the first pump at which the module no longer plays, to measure the delay until
    // EndOfMedia.
    EveryPump watch([&] {
        if (stopped == Clock::time_point() && file->PlayState() != kPlaying) stopped = Clock::now();
    });
    ASSERT_TRUE(pumpUntil([&] { return events.count("EndOfMedia") == 1; }));
    ASSERT_NE(stopped, Clock::time_point());
    EXPECT_LT(secondsSince(stopped), 0.7) << "EndOfMedia within the poll interval after the end";
    EXPECT_EQ(file->GetStatus(), 1);
    EXPECT_FALSE(file->endPollEnabled());
    // Pumps on for 600 ms, giving a poll time to fire again if it were still running.
    window::runUntil([] { return false; }, 600ms);
    EXPECT_EQ(events.count("EndOfMedia"), 1u) << "the timer stays off after the end";
    file->CloseFile();
    EXPECT_EQ(file->PlayState(), 0);
    EXPECT_EQ(file->File(), "");
}

TEST_F(MediaFileTest, PollTicksDuringTheSilenceStartNoSecondEnd) {
    EventLog events(*file);
    std::vector<int16_t> statusAtEnd;
    // Records the status inside each EndOfMedia.
    events.on("EndOfMedia", [&] { statusAtEnd.push_back(file->GetStatus()); });
    file->setAppendSilence(1300);  // longer than two poll intervals
    ASSERT_EQ(file->OpenFile(module("tune.mod")), 1);
    file->Play();
    ASSERT_TRUE(audio::Engine::instance().renderAhead(1.0));
    ASSERT_TRUE(pumpUntil([&] { return events.count("EndOfMedia") == 1; }));
    // Lets further poll ticks fall inside the 1.3 s silence.
    window::runUntil([] { return false; }, 1200ms);
    // One entry of 2: the end came once, while the file still counted as playing.
    EXPECT_EQ(statusAtEnd, std::vector<int16_t>{2});
    EXPECT_EQ(file->GetStatus(), 1);
}

TEST_F(MediaFileTest, RepeatCannotChangeWhilePlayingAndLoopsThePlayerControl) {
    // Set while closed, the value is accepted and kept.
    file->setRepeat(true);  // before any open: the player control's play count
    EXPECT_TRUE(file->Repeat());
    ASSERT_EQ(file->OpenFile(wav("loop.wav", 0.2)), 1);
    file->Play();
    // Changing Repeat while playing throws an Error with source "Zorbel", and Repeat stays true.
    const Error e = caught([&] { file->setRepeat(false); });
    EXPECT_EQ(e.number(), static_cast<int32_t>(0x80041E9Bu));
    EXPECT_EQ(e.description(), "Cannot set Repeat property while playing");
    EXPECT_EQ(e.source(), "Zorbel");
    // Created after Play, so it sees only events raised while looping.
    EventLog events(*file);
    // 700 ms cover more than three lengths of the 0.2 s file.
    window::runUntil([] { return false; }, 700ms);
    EXPECT_EQ(file->PlayState(), kPlaying) << "still looping after three lengths";
    EXPECT_TRUE(events.seen().empty());
    file->StopPlay();
    file->setRepeat(false);
    EXPECT_FALSE(file->Repeat());
}

TEST_F(MediaFileTest, EndOfMediaComesAfterTheAppendedSilence) {
    EventLog events(*file);
    // A negative value is ignored and the silence stays 0.
    file->setAppendSilence(-5);  // ignored
    EXPECT_EQ(file->AppendSilence(), 0);
    file->setAppendSilence(500);
    ASSERT_EQ(file->OpenFile(wav("short.wav", 0.3)), 1);
    // A WAV's Length is in seconds.
    EXPECT_DOUBLE_EQ(file->Length(), 0.3);
    const Clock::time_point start = Clock::now();
    file->Play();
    EXPECT_EQ(file->PlayState(), kPlaying);
    ASSERT_TRUE(pumpUntil([&] { return !events.seen().empty(); }));
    // The end cannot come before 0.3 s of sound plus 0.5 s of silence, i.e. 0.8 s; 2.5 s is a wide
    // upper bound.
    EXPECT_GE(secondsSince(start), 0.8);
    EXPECT_LT(secondsSince(start), 2.5);
    EXPECT_EQ(events.seen(), std::vector<std::string>{"EndOfMedia"});
    EXPECT_EQ(file->GetStatus(), 1);
}

// What interrupts the silence after the end: each case acts once the sound has ended and the
// silence is running, and expects the events it names.
TEST_F(MediaFileTest, SilenceInterruptedByStopClickOrClose) {
    // Each case gives a name for messages, the action, the events expected in order, and the
    // status expected afterwards.
    struct Case {
        const char* name;
        std::function<void(MediaFile&)> act;
        std::vector<std::string> events;
        int16_t status;
    } cases[] = {
        {"StopPlay", [](MediaFile& f) { f.StopPlay(); }, {}, 1},
        {"CloseFile", [](MediaFile& f) { f.CloseFile(); }, {}, 0},
        {"click", [](MediaFile& f) { window::deliverClick(f.playerWindowHandle(), 5, 5); }, {"UserCanceled"}, 0},
    };
    for (const Case& c : cases) {
        auto media = makeRef<MediaFile>();
        EventLog events(*media);
        // 3 s of silence, longer than the 2.0 s bound below, so passing shows that the action cut
        // the wait short.
        media->setAppendSilence(3000);
        ASSERT_EQ(media->OpenFile(wav("short.wav", 0.2)), 1);
        media->Play();
        bool acted = false;
        EveryPump hook([&] {
            // Status 2 with PlayState 0 is the silence after the sound. The comma expression sets
            // acted before act runs, so the action fires once.
            if (!acted && media->GetStatus() == 2 && media->PlayState() == 0) acted = true, c.act(*media);
        });
        const Clock::time_point start = Clock::now();
        // Waits until the action has run, the status has left 2 and the events match exactly.
        ASSERT_TRUE(pumpUntil([&] { return acted && media->GetStatus() != 2 && events.seen() == c.events; })) << c.name;
        // A further 100 ms, so late events would still break the match checked below.
        window::runUntil([] { return false; }, 100ms);
        EXPECT_LT(secondsSince(start), 2.0) << c.name << ": the wait ends at once";
        EXPECT_EQ(events.seen(), c.events) << c.name;
        EXPECT_EQ(media->GetStatus(), c.status) << c.name;
    }
}

TEST_F(MediaFileTest, CloseFileInsideEndOfMediaKeepsTheFileClosed) {
    EventLog events(*file);
    // CloseFile inside the handler: afterwards the file must stay closed, not drop back to status
    // 1.
    events.on("EndOfMedia", [&] { file->CloseFile(); });
    ASSERT_EQ(file->OpenFile(module("tune.mod")), 1);
    file->Play();
    ASSERT_TRUE(audio::Engine::instance().renderAhead(1.0));
    ASSERT_TRUE(pumpUntil([&] { return events.count("EndOfMedia") == 1; }));
    EXPECT_EQ(file->GetStatus(), 0);
    EXPECT_EQ(file->File(), "");

    // A host that plays the next file from inside EndOfMedia finds its end polled as well.
    const std::string next = module("next.mod");
    // Replaces the handler. The ends of first.mod and of the first play of next.mod each reopen
    // and play next.mod, and the third end returns, so three ends come in all.
    events.on("EndOfMedia", [&] {
        if (events.count("EndOfMedia") == 3) return;
        file->CloseFile();
        file->OpenFile(next);
        file->Play();
    });
    ASSERT_EQ(file->OpenFile(module("first.mod")), 1);
    file->Play();
    ASSERT_TRUE(audio::Engine::instance().renderAhead(1.0));
    // The second end comes from a file opened inside the handler, so its end poll must have been
    // started there.
    ASSERT_TRUE(pumpUntil([&] { return events.count("EndOfMedia") == 2; }));
    EXPECT_TRUE(pumpUntil([&] { return events.count("EndOfMedia") == 3; }, 3s));
}

TEST_F(MediaFileTest, AutoCloseFormClosesAfterTheEnd) {
    EventLog events(*file);
    // Closes the file once EndOfMedia has returned: the status is 2 inside the handler and 0
    // afterwards.
    file->AutoCloseForm = true;
    int16_t statusInside = -1;
    events.on("EndOfMedia", [&] { statusInside = file->GetStatus(); });
    ASSERT_EQ(file->OpenFile(wav("a.wav", 0.2)), 1);
    file->Play();
    ASSERT_TRUE(pumpUntil([&] { return events.count("EndOfMedia") == 1; }));
    EXPECT_EQ(statusInside, 2);
    EXPECT_EQ(file->GetStatus(), 0);
}

TEST_F(MediaFileTest, AClickOnThePlayerWindowCancels) {
    EventLog events(*file);
    // With ClickToTerminate false, a click is ignored and playing goes on.
    file->ClickToTerminate = false;
    ASSERT_EQ(file->OpenFile(wav("long.wav", 3)), 1);
    file->Play();
    const window::WindowHandle player = file->playerWindowHandle();
    EXPECT_EQ(window::windowClassName(player), "frmMediaPlayer");
    window::deliverClick(player, 10, 10);
    window::runUntil([] { return false; }, 100ms);
    EXPECT_TRUE(events.seen().empty());
    EXPECT_EQ(file->GetStatus(), 2);

    file->ClickToTerminate = true;
    int16_t statusInside = -1;
    // Records the status at the moment UserCanceled is raised.
    events.on("UserCanceled", [&] { statusInside = file->GetStatus(); });
    window::deliverClick(player, 10, 10);
    ASSERT_TRUE(pumpUntil([&] { return !events.seen().empty(); }, 2s));
    EXPECT_EQ(events.seen(), std::vector<std::string>{"UserCanceled"});
    EXPECT_EQ(statusInside, 2) << "raised before the file is closed";
    EXPECT_EQ(file->GetStatus(), 0);
    // Cancelling closes the file and destroys the player window.
    EXPECT_FALSE(window::isWindow(player));

    // Shown modally, the window holds the caller until the click closes the file.
    ASSERT_EQ(file->OpenFile(wav("long.wav")), 1);
    file->Play();
    const window::WindowHandle modal = file->playerWindowHandle();
    // Clicks as soon as the window is visible, from the pumping inside ShowForm(1). That call
    // returns only after the click has closed the file, so the second cancel is already counted.
    EveryPump clicker([&] {
        if (window::isWindow(modal) && window::isWindowVisible(modal)) window::deliverClick(modal, 1, 1);
    });
    file->ShowForm(1);
    EXPECT_EQ(events.count("UserCanceled"), 2u);
    EXPECT_EQ(file->GetStatus(), 0);
}

TEST_F(MediaFileTest, ThePlayerWindowIsSizedAroundTheControlAndCentred) {
    ASSERT_EQ(file->OpenFile(wav("a.wav")), 1);
    const window::WindowHandle player = file->playerWindowHandle();
    // The window is the panel plus 9 px in width and 6 px in height, centred on a 1024 by 768
    // screen with integer halving.
    const int32_t width = PlayerWindow::kPanelWidth + 9, height = PlayerWindow::kPanelHeight + 6;
    EXPECT_EQ(window::windowRect(player), (window::WindowRect{(1024 - width) / 2, (768 - height) / 2, width, height}));
    EXPECT_FALSE(window::isWindowVisible(player));
    file->ShowForm(0);
    EXPECT_TRUE(window::isWindowVisible(player));
    file->HideForm();
    EXPECT_FALSE(window::isWindowVisible(player));

    // A move with another size snaps back to the fixed size and is centred again while CenterForm
    // is true.
    window::moveWindow(player, {10, 20, 400, 300});  // centred again after the resize
    EXPECT_EQ(window::windowRect(player), (window::WindowRect{(1024 - width) / 2, (768 - height) / 2, width, height}));
    file->CenterForm = false;
    // With CenterForm false the position is kept but the size is still forced.
    window::moveWindow(player, {10, 20, 400, 300});  // keeps its place
    EXPECT_EQ(window::windowRect(player), (window::WindowRect{10, 20, width, height}));

    // The timer window has its own class, separate from the player window.
    EXPECT_EQ(window::windowClassName(file->timerWindowHandle()), "frmMusicTimer");
}

TEST_F(MediaFileTest, ReleasingWhilePlayingLeavesNothingBehind) {
    for (const std::string& song : {wav("a.wav", 2), module("b.mod", 3)}) {
        auto media = makeRef<MediaFile>();
        media->setAppendSilence(1000);
        ASSERT_EQ(media->OpenFile(song), 1);
        media->Play();
        const window::WindowHandle player = media->playerWindowHandle(), timer = media->timerWindowHandle();
        window::runUntil([] { return false; }, 50ms);
        // Releasing the last reference while playing, with silence still pending, destroys both
        // windows at once.
        media.reset();
        EXPECT_FALSE(window::isWindow(player));
        EXPECT_FALSE(window::isWindow(timer));
        window::runUntil([] { return false; }, 100ms);  // reports still queued find nobody
    }
}

TEST_F(MediaFileTest, PlayerControlAnswersForTheOpenFile) {
    const std::vector<unsigned char> mp3 = testing::encodeTone(440, 1.0);
    const std::string song = bytes("tone.mp3", std::string(mp3.begin(), mp3.end()));
    // While closed, Length is 0 and Information returns "".
    EXPECT_EQ(file->Length(), 0);  // closed
    EXPECT_EQ(file->Information(1), "");
    ASSERT_EQ(file->OpenFile(song), 1);
    EXPECT_EQ(file->Information(0), song);
    EXPECT_FALSE(file->Codecs().empty());
    EXPECT_EQ(file->PlayState(), 0);
    // The player control keeps the volume as given, here -600.
    file->setVolume(-600);
    EXPECT_EQ(file->volume(), -600);
    file->setMute(true);
    EXPECT_TRUE(file->Mute());
    file->Play();
    EXPECT_EQ(file->PlayState(), kPlaying);
    // Length may read 0 until the player control knows the stream, so the test pumps until it is
    // positive.
    ASSERT_TRUE(pumpUntil([&] { return file->Length() > 0; }));
    EXPECT_NEAR(file->Length(), 1.0, 0.1);
    file->Pause();
    // Through the player control, Pause gives PlayState 1, unlike the module engine's 0.
    EXPECT_EQ(file->PlayState(), 1);
    // Position is in seconds here.
    file->setPosition(0.5);
    EXPECT_NEAR(file->position(), 0.5, 0.05);
    file->OptionsDialog();  // none on this platform: returns at once
    file->StopPlay();
    // StopPlay keeps the file open at status 1.
    EXPECT_EQ(file->GetStatus(), 1);
    EXPECT_EQ(file->PlayState(), 0);
}

TEST_F(MediaFileTest, GlobalVolumeIsTheSoftwareMixersMasterVolume) {
    const int32_t start = file->GlobalVolume();
    file->setGlobalVolume(30000);
    EXPECT_EQ(file->GlobalVolume(), 30000);
    // A second MediaFile reads the same value.
    EXPECT_EQ(makeRef<MediaFile>()->GlobalVolume(), 30000) << "one master volume for the machine";
    // Selecting mixer 99 fails with an Error and leaves the earlier mixer selected.
    const Error e = caught([&] { file->SetControlMixer(99); });
    EXPECT_EQ(e.number(), static_cast<int32_t>(0x8004221Fu));
    EXPECT_EQ(e.description().rfind("Error selecting mixer - ", 0), 0u) << e.description();
    EXPECT_EQ(file->GlobalVolume(), 30000) << "the previous mixer stays selected";
    // Puts the machine's master volume back for other tests.
    file->setGlobalVolume(start);
}

TEST_F(MediaFileTest, FadesMoveTheMasterVolumeAndRestoreIt) {
    file->setGlobalVolume(40000);
    // Repeat keeps the 0.5 s loop playing through both 1 s fades.
    file->setRepeat(true);
    ASSERT_EQ(file->OpenFile(wav("loop.wav", 0.5)), 1);

    std::vector<int32_t> heard;
    {
        EveryPump record([&] { heard.push_back(file->GlobalVolume()); });
        // Fades of length 0 neither start playing nor change the status.
        file->FadeIn(0);
        file->FadeOut(0);
        EXPECT_EQ(file->GetStatus(), 1) << "a fade of 0 does nothing";
        const Clock::time_point start = Clock::now();
        // Blocks for about one second while pumping, so the recorder runs; playing starts and the
        // volume rises from low to the 40000 set before.
        file->FadeIn(1);
        EXPECT_GE(secondsSince(start), 1.0);
        EXPECT_LT(secondsSince(start), 1.5);
    }
    EXPECT_EQ(file->GetStatus(), 2);
    EXPECT_EQ(file->GlobalVolume(), 40000);
    ASSERT_GT(heard.size(), 10u);
    // The first value heard is below a fifth of the target.
    EXPECT_LT(heard.front(), 8000);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end())) << "rising";

    heard.clear();
    {
        EveryPump record([&] { heard.push_back(file->GlobalVolume()); });
        const Clock::time_point start = Clock::now();
        // Lowers the volume over one second, stops at the end, and leaves the master volume at
        // 40000 again.
        file->FadeOut(1);
        EXPECT_GE(secondsSince(start), 1.0);
        EXPECT_LT(secondsSince(start), 1.5);
    }
    EXPECT_EQ(file->GetStatus(), 1) << "stopped at the end";
    EXPECT_EQ(file->GlobalVolume(), 40000);
    ASSERT_GT(heard.size(), 10u);
    EXPECT_TRUE(std::is_sorted(heard.rbegin(), heard.rend())) << "falling";
    // A value just before the end of the fade is below 8000.
    EXPECT_LT(heard[heard.size() - 2], 8000);
}

}  // namespace
}  // namespace zorbel::playback
