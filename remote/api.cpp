/*
 * Carries out API's members by finding the outside player's main window by class name and
 * messaging it. Queries are sent as WM_USER with an argument and a request code and wait for the
 * reply. Menu commands are posted as WM_COMMAND and return once queued. Most members go through
 * ensureRunning, which starts the program at WinAmpPfad when no main window is found, while
 * KillWinAmp and the show and hide members use only a window already there. The tag getters read
 * the file itself and never touch the player.
 */
#include "remote/api.hpp"

#include <sys/wait.h>

#include <chrono>
#include <limits>
#include <thread>

#include "frame/class_builder.hpp"
#include "platform/system/process_runner.hpp"
#include "platform/window/messages.hpp"
#include "remote/braxtel_library.hpp"
#include "remote/tag_readers.hpp"
#include "remote/winamp_location.hpp"

namespace zorbel::remote {

namespace {

// Query requests (last parameter of the query message).
constexpr intptr_t kClearPlaylist = 101;
constexpr intptr_t kPlayState = 104;
constexpr intptr_t kPositionOrLength = 105;
constexpr intptr_t kSeek = 106;
constexpr intptr_t kSetVolume = 122;
constexpr intptr_t kPlaylistLength = 124;
constexpr intptr_t kPlaylistPosition = 125;
constexpr intptr_t kTrackInfo = 126;

// Menu commands.
constexpr intptr_t kPreferences = 40012;
constexpr intptr_t kOpenFileDialog = 40029;
constexpr intptr_t kAboutDialog = 40041;
constexpr intptr_t kContextMenu = 40043;
constexpr intptr_t kPlay = 40045;
constexpr intptr_t kPause = 40046;
constexpr intptr_t kStop = 40047;
constexpr intptr_t kForward = 40060;
constexpr intptr_t kRewind = 40061;
constexpr intptr_t kTagEditor = 40188;
constexpr intptr_t kJumpToTimeDialog = 40193;
constexpr intptr_t kJumpToFileDialog = 40194;

// These are the play-state replies the code tests; PauseWinAmpPlay also accepts 0 as nothing to
// pause.
constexpr int16_t kPlaying = 1;
constexpr int16_t kPaused = 3;

// Looked up anew on each call, so a player started or closed in between is seen.
std::optional<WinampWindow> mainWindow() { return WinampWindow::find(kMainWindowClass); }

[[noreturn]] void raiseOverflow() { throw Error::runtime(err::kOverflow); }

// How long LoadFile gives the started program to hand its file to the running player.
constexpr auto kHandOverWait = std::chrono::seconds(5);

// True once the child has ended; it stays waitable for whoever reaps it.
bool waitForEnd(pid_t pid, std::chrono::milliseconds timeout) {
    // WNOHANG makes each check return at once and WNOWAIT leaves the child unreaped. si_pid stays
    // 0 until the child has exited, and a failing waitid also counts as ended. The check repeats
    // every 2 ms until the timeout.
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
        if (info.si_pid == pid) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

const ClassInfo& API::typeInfo() {
    using C = API;
    static const ClassInfo info = ClassBuilder<C>("API", &braxtelIdentity("API"))
                                      .method("GetAlbum", &C::GetAlbum, {"MP3Datei"})
                                      .method("GetBand", &C::GetBand, {"MP3Datei"})
                                      .method("GetComment", &C::GetComment, {"MP3Datei"})
                                      .method("GetSongGenre", &C::GetSongGenre, {"MP3Datei"})
                                      .method("GetSongYear", &C::GetSongYear, {"MP3Datei"})
                                      .method("GetSongName", &C::GetSongName, {"MP3Datei"})
                                      .method("AboutWinAmpDLG", &C::AboutWinAmpDLG)
                                      .method("CurPos", &C::CurPos)
                                      .method("CLSPlayList", &C::CLSPlayList)
                                      .method("GetTrackSamples", &C::GetTrackSamples)
                                      .method("GetTrackBits", &C::GetTrackBits)
                                      .method("GetPlayListLength", &C::GetPlayListLength)
                                      .method("GetCurPlayListTrack", &C::GetCurPlayListTrack)
                                      .method("FWDWinAmp", &C::FWDWinAmp)
                                      .method("KillWinAmp", &C::KillWinAmp)
                                      .method("RWDWinAmp", &C::RWDWinAmp)
                                      .method("GetTrackLength", &C::GetTrackLength)
                                      .method("GoToTime", &C::GoToTime, {"Zeit"})
                                      .method("HideWinAmp", &C::HideWinAmp)
                                      .method("WinAmpIsPlaying", &C::WinAmpIsPlaying)
                                      .method("PopUpKntMenu", &C::PopUpKntMenu)
                                      .method("OpenTagEditorDLG", &C::OpenTagEditorDLG)
                                      .method("FileOpenDLG", &C::FileOpenDLG)
                                      .method("PauseWinAmpPlay", &C::PauseWinAmpPlay)
                                      .method("LoadFile", &C::LoadFile, {"MpegDatei"})
                                      .method("SetVolume", &C::SetVolume, {"Level"})
                                      .method("ShowWinAmp", &C::ShowWinAmp)
                                      .method("JumpToTimeDLG", &C::JumpToTimeDLG)
                                      .method("PrefWinAmpDLG", &C::PrefWinAmpDLG)
                                      .method("JupToFileDLG", &C::JupToFileDLG)
                                      .method("StartWinAmp", &C::StartWinAmp)
                                      .method("StopWinAmpPlay", &C::StopWinAmpPlay)
                                      .method("StartWinAmpPlay", &C::StartWinAmpPlay)
                                      .method("WinAmpPfad", &C::WinAmpPfad)
                                      .build();
    return info;
}

std::string API::GetAlbum(std::string& mp3File) { return readTagField(mp3File, TagField::Album); }
std::string API::GetBand(std::string& mp3File) { return readTagField(mp3File, TagField::Band); }
std::string API::GetComment(std::string& mp3File) { return readTagField(mp3File, TagField::Comment); }
std::string API::GetSongGenre(std::string& mp3File) { return readTagField(mp3File, TagField::Genre); }
std::string API::GetSongYear(std::string& mp3File) { return readTagField(mp3File, TagField::Year); }
std::string API::GetSongName(std::string& mp3File) { return readTagField(mp3File, TagField::SongName); }

// StartWinAmp does not wait for the started program, so the second lookup can still find no
// window; callers then answer 0 or false.
std::optional<WinampWindow> API::ensureRunning() {
    if (!mainWindow()) StartWinAmp();
    return mainWindow();
}

// The answer as a 32-bit number; 0 when there is no window or it did not answer.
int32_t API::query(intptr_t argument, intptr_t request) {
    auto window = ensureRunning();
    if (!window) return 0;
    // send waits for the reply; the reply is narrowed to 32 bits.
    return static_cast<int32_t>(window->send(window::WM_USER, argument, request).value_or(0));
}

bool API::command(intptr_t number) {
    auto window = ensureRunning();
    // True means only that the message was queued, not that the player acted on it.
    return window && window->post(window::WM_COMMAND, number, 0);
}

bool API::commandWhilePlaying(intptr_t number) {
    auto window = ensureRunning();
    // Forward and rewind are posted only while playing; paused, stopped or no window gives false,
    // and WinAmpIsPlaying raises on an out-of-range reply.
    if (!window || WinAmpIsPlaying() != kPlaying) return false;
    return window->post(window::WM_COMMAND, number, 0);
}

bool API::AboutWinAmpDLG() { return command(kAboutDialog); }
int32_t API::CurPos() { return query(0, kPositionOrLength); }
int32_t API::CLSPlayList() { return query(0, kClearPlaylist); }
int32_t API::GetTrackSamples() { return query(0, kTrackInfo); }
int32_t API::GetTrackBits() { return query(1, kTrackInfo); }
int32_t API::GetPlayListLength() { return query(0, kPlaylistLength); }
int32_t API::GetCurPlayListTrack() { return query(0, kPlaylistPosition); }
bool API::FWDWinAmp() { return commandWhilePlaying(kForward); }
bool API::RWDWinAmp() { return commandWhilePlaying(kRewind); }
// Argument 1 on the same request as CurPos gives the length instead of the position; GoToTime
// treats it as seconds.
int32_t API::GetTrackLength() { return query(1, kPositionOrLength); }

int32_t API::KillWinAmp() {
    // Never starts the player: the result is 1 only when a main window exists and the close was
    // posted.
    auto window = mainWindow();
    return window && window->post(window::WM_CLOSE, 0, 0) ? 1 : 0;
}

bool API::GoToTime(int32_t& time) {
    // Example: a 180-second track gives a limit of 180000, so a time of 200000 returns false
    // without seeking. A length over 2147483 seconds raises overflow. Without a window the seek is
    // skipped, but true is still returned.
    const int64_t limit = int64_t{GetTrackLength()} * 1000;
    if (limit > std::numeric_limits<int32_t>::max() || limit < std::numeric_limits<int32_t>::min()) raiseOverflow();
    if (time > limit) return false;
    auto window = ensureRunning();
    if (window) window->send(window::WM_USER, time, kSeek);
    return true;
}

bool API::HideWinAmp() {
    // The main window goes first when hiding and last when showing; windows not found are skipped,
    // and both members return false whatever they found.
    for (const char* className : {kMainWindowClass, kEqualiserWindowClass, kPlaylistWindowClass}) {
        if (auto window = WinampWindow::find(className)) window->show(false);
    }
    return false;
}

bool API::ShowWinAmp() {
    for (const char* className : {kEqualiserWindowClass, kPlaylistWindowClass, kMainWindowClass}) {
        if (auto window = WinampWindow::find(className)) window->show(true);
    }
    return false;
}

int16_t API::WinAmpIsPlaying() {
    const int32_t state = query(0, kPlayState);
    // An out-of-range reply raises overflow instead of being cut to 16 bits.
    if (state > std::numeric_limits<int16_t>::max() || state < std::numeric_limits<int16_t>::min()) raiseOverflow();
    return static_cast<int16_t>(state);
}

bool API::PopUpKntMenu() { return command(kContextMenu); }
bool API::OpenTagEditorDLG() { return command(kTagEditor); }

bool API::FileOpenDLG() {
    auto window = ensureRunning();
    if (!window) return false;
    // The clear is sent, so it completes before the open-file dialog command is queued.
    window->send(window::WM_USER, 0, kClearPlaylist);
    return window->post(window::WM_COMMAND, kOpenFileDialog, 0);
}

bool API::PauseWinAmpPlay() {
    // ensureRunning comes first so the state query finds a running player. Stopped or already
    // paused counts as done; only the playing state posts pause.
    auto window = ensureRunning();
    const int16_t state = WinAmpIsPlaying();
    if (state == 0 || state == kPaused) return true;
    if (state != kPlaying || !window) return false;
    return window->post(window::WM_COMMAND, kPause, 0);
}

// The name reaches the player byte for byte as one argument; the caller's variable gets the
// quoted form the classic command line carried. The started program hands the file to the
// running player and ends; waiting for that (a few seconds at most) means the file is in the
// playlist when the caller's next command arrives.
void API::LoadFile(std::string& mpegFile) {
    // Example: song.mp3 reaches the player unquoted as the argument after /ADD, while the caller's
    // variable becomes the name wrapped in double quotes. The playlist is cleared before the add.
    const std::string name = mpegFile;
    mpegFile = "\"" + name + "\"";
    CLSPlayList();
    system::ChildProcess adder = system::startProcess({WinAmpPfad(), "/ADD", name});
    waitForEnd(adder.pid(), kHandOverWait);
    // If the program is still running after the wait, it is left to run on its own.
    adder.detach();
    // The stop goes only to a window already there; this step does not start the player.
    if (auto window = mainWindow()) window->post(window::WM_COMMAND, kStop, 0);
}

// The level goes out as the query argument; the result is true when the reply is nonzero.
bool API::SetVolume(int16_t& level) { return query(level, kSetVolume) != 0; }
bool API::JumpToTimeDLG() { return command(kJumpToTimeDialog); }
bool API::PrefWinAmpDLG() { return command(kPreferences); }
bool API::JupToFileDLG() { return command(kJumpToFileDialog); }

bool API::StartWinAmp() {
    if (!mainWindow()) {
        const std::string path = WinAmpPfad();
        // A path of one character or none is not started.
        if (path.size() > 1) system::startProcess({path}).detach();
    }
    // Hides the windows whether the player was started now or was already running; true is
    // returned either way.
    HideWinAmp();
    return true;
}

bool API::StopWinAmpPlay() { return command(kStop); }
bool API::StartWinAmpPlay() { return command(kPlay); }
std::string API::WinAmpPfad() { return winampPath(); }

}  // namespace zorbel::remote
