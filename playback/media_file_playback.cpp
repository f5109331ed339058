// MediaFile: opening, playing, stopping and closing a file, and what the open file's engine
// answers. Every member dispatches on the engine of the open file; while no file is open they
// do nothing and answer 0, False or "".

#include <chrono>

#include "playback/media_file.hpp"
#include "platform/window/pump.hpp"

namespace zorbel::playback {
namespace {

using namespace std::chrono_literals;

// The player control's display options, by its member identifiers, in the order of the
// MediaFile fields ShowControls .. ShowClipInfo.
constexpr int32_t kDisplayOptionIds[] = {23, 24, 1107, 26, 1086, 1045, 1021, 22};

// Module volume set when a module starts: above the module player's range, so it plays at full
// volume.
constexpr int32_t kModuleStartVolume = 110;

}  // namespace

// Returns 1 when a file is open afterwards and 0 otherwise. A file already open makes this return
// 0 without an error. An empty argument reuses the stored name, set through File or by an earlier
// open that failed.
int32_t MediaFile::OpenFile(std::string fileName) {
    if (state_ != kClosed) return 0;
    if (!fileName.empty()) fileName_ = std::move(fileName);
    if (fileName_.empty()) return 0;
    // The driver list chooses the driver by file name; without a list an empty driver name decides
    // the engine.
    const std::string driver = outputDrivers_ ? driverForFile(outputDrivers_->items(), fileName_) : std::string();
    engine_ = engineOfDriver(driver);
    switch (engine_) {
        case Engine::ModulePlayer: return openModule();
        case Engine::RemotePlayer: return openRemote();
        case Engine::PlayerControl: break;
    }
    return openWithPlayerControl();
}

int32_t MediaFile::openModule() {
    // A fresh module player is made for every open, replacing the one the driver start made.
    modulePlayer_ = makeRef<MODFile>();
    if (!modulePlayer_->InitSoundSystem("")) {
        // Both module failures share kModuleErrorCode and differ only in the description; the
        // state stays closed.
        reportOpenFailure(kModuleErrorCode, "Fehler bei der Initialisierung des MIDAS-Soundsystems");
        return 0;
    }
    if (!modulePlayer_->OpenFile(fileName_)) {
        reportOpenFailure(kModuleErrorCode, "Modul kann nicht geladen werden");
        return 0;
    }
    state_ = kOpen;
    return 1;
}

int32_t MediaFile::openWithPlayerControl() {
    // Error 91 when the player-control driver was never started or was stopped, since the window
    // exists only between those calls.
    PlayerWindow& window = playerWindow();
    window.load(this);
    media::MediaPlayer& control = window.control();
    // Must match kDisplayOptionIds index by index; both arrays hold eight entries.
    const bool options[] = {ShowControls,  ShowControlsNavigation, ShowControlsVolume, ShowControlsTrackerBar,
                            ShowStatusBar, ShowLogoDuringLoad,     ShowFunctions,      ShowClipInfo};
    for (size_t i = 0; i < std::size(kDisplayOptionIds); ++i)
        control.setDisplayOption(kDisplayOptionIds[i], options[i]);
    if (!control.open(fileName_)) {
        const media::PlayerError error = control.lastError();
        reportOpenFailure(error.number, error.text);
        // On failure the window is unloaded again before 0 is returned.
        window.unload();
        return 0;
    }
    state_ = kOpen;
    return 1;
}

// The remote player reports no failure: whether the file plays shows once it is played.
int32_t MediaFile::openRemote() {
    remoteEngine().loadFile(fileName_);
    state_ = kOpen;
    return 1;
}

void MediaFile::reportOpenFailure(int32_t number, const std::string& description) {
    LastErrorCode = number;
    LastErrorDesc = description;
    LastErrorText = mediaErrorText(MediaFailure::Open, fileName_, description, number);
    // Forces the closed state, so a later Play or OpenFile tries the open again.
    state_ = kClosed;
}

void MediaFile::Play() {
    // Play on a closed object first tries an open with the stored name; a failed open is left in
    // the LastError fields, and Play does nothing.
    if (state_ == kClosed && OpenFile("") == 0) return;
    if (engine_ == Engine::ModulePlayer) {
        // A module that does not start changes nothing: the timer stays off and the state is kept.
        if (!modulePlayer().Play(repeat_)) return;
        // The end-poll timer runs only for the module and remote engines; the player control
        // reports its own end through playerEnded.
        timer_->enable();
        state_ = kPlaying;
        modulePlayer().setVolume(kModuleStartVolume);
        return;
    }
    if (engine_ == Engine::RemotePlayer) {
        remoteEngine().startPlay();
        state_ = kPlaying;
        timer_->enable();
        return;
    }
    PlayerWindow& window = playerWindow();
    // Pumps the queue until the control leaves the loading state, so play is not sent to a control
    // that is still loading; host calls can run during this wait.
    window::runUntil([&] { return window.control().readyState() != media::ReadyState::Loading; });
    // The host may have closed the file while the wait pumped the queue.
    if (state_ == kClosed) return;
    window.control().play();
    state_ = kPlaying;
}

void MediaFile::Pause() {
    if (state_ == kClosed) return;
    // Pause turns off the end poll, so a paused file is not taken as ended; the state stays
    // playing.
    timer_->disable();
    if (engine_ == Engine::ModulePlayer) return modulePlayer().StopPlay();
    if (engine_ == Engine::RemotePlayer) return remoteEngine().pause();
    playerWindow().control().pause();
}

void MediaFile::StopPlay() {
    if (state_ == kClosed) return;
    timer_->disable();
    if (engine_ == Engine::ModulePlayer) {
        modulePlayer().StopPlay();
    } else if (engine_ == Engine::RemotePlayer) {
        remoteEngine().stop();
    } else {
        playerWindow().control().stop();
    }
    // Each engine leaves the state open, so the same file can be played again without reopening.
    state_ = kOpen;
}

void MediaFile::CloseFile() {
    if (state_ == kClosed) return;
    timer_->disable();
    if (engine_ == Engine::ModulePlayer) {
        if (modulePlayer_) modulePlayer_->CloseFile();
        // The module player is released after closing, so the next open makes a new one.
        modulePlayer_.reset();
    } else if (engine_ == Engine::RemotePlayer) {
        // The remote player is stopped only when it reports playing; its engine is kept for the
        // next file.
        if (PlayState() == static_cast<int32_t>(media::PlayState::Playing)) StopPlay();
    } else if (playerWindow_) {
        playerWindow_->control().stop();
        playerWindow_->unload();
    }
    state_ = kClosed;
    // Clearing the name means Play after CloseFile has nothing to open until File or OpenFile
    // supplies one.
    fileName_.clear();
}

double MediaFile::position() {
    if (state_ == kClosed) return 0;
    if (engine_ == Engine::ModulePlayer) return modulePlayer().CurrentPosition();
    if (engine_ == Engine::RemotePlayer) return remoteEngine().position();
    return playerWindow().control().position();
}

void MediaFile::setPosition(double value) {
    if (state_ == kClosed) return;
    // Module and remote positions are whole numbers, so the value is converted through Variant's
    // long conversion.
    if (engine_ == Engine::ModulePlayer) return modulePlayer().setCurrentPosition(Variant(value).toLong());
    if (engine_ == Engine::RemotePlayer) return remoteEngine().setPosition(Variant(value).toLong());
    playerWindow().control().setPosition(value);
}

double MediaFile::Length() {
    if (state_ == kClosed) return 0;
    if (engine_ == Engine::ModulePlayer) return modulePlayer().songLength();
    if (engine_ == Engine::RemotePlayer) return remoteEngine().trackLength();
    const media::MediaPlayer& control = playerWindow().control();
    // -1 marks a length the control does not know yet, distinct from 0 for a closed object.
    return control.lengthKnown() ? control.length() : -1;
}

int32_t MediaFile::PlayState() {
    if (state_ == kClosed) return 0;
    if (engine_ == Engine::PlayerControl) return static_cast<int32_t>(playerWindow().control().playState());
    if (engine_ == Engine::RemotePlayer) {
        // A remote state of 1 is playing; any other value reads as stopped.
        const bool playing = remoteEngine().playState() == 1;
        return static_cast<int32_t>(playing ? media::PlayState::Playing : media::PlayState::Stopped);
    }
    // A module that has not started reads as closed, a playing one as playing, and any other
    // status as stopped.
    switch (modulePlayer().status()) {
        case MODFile::kNotStarted: return static_cast<int32_t>(media::PlayState::Closed);
        case MODFile::kPlaying: return static_cast<int32_t>(media::PlayState::Playing);
        default: return static_cast<int32_t>(media::PlayState::Stopped);
    }
}

int32_t MediaFile::volume() {
    // Volume, Mute, Codecs and Information answer only for the player control; the other engines
    // give 0, False or "".
    if (state_ == kClosed || engine_ != Engine::PlayerControl) return 0;
    return playerWindow().control().volume();
}

void MediaFile::setVolume(int32_t value) {
    if (state_ == kClosed) return;
    if (engine_ == Engine::PlayerControl) playerWindow().control().setVolume(value);
    // The remote player's volume is 16-bit: a wider value raises the overflow error.
    if (engine_ == Engine::RemotePlayer) remoteEngine().setVolume(Variant::longValue(value).toInteger());
}

bool MediaFile::Mute() {
    if (state_ == kClosed || engine_ != Engine::PlayerControl) return false;
    return playerWindow().control().mute();
}

void MediaFile::setMute(bool value) {
    if (state_ != kClosed && engine_ == Engine::PlayerControl) playerWindow().control().setMute(value);
}

std::string MediaFile::Codecs() {
    if (state_ == kClosed || engine_ != Engine::PlayerControl) return "";
    std::string joined;
    const std::vector<std::string> codecs = media::installedCodecs();
    // Names are joined with CR LF between them and none after the last; an empty list gives "".
    for (size_t i = 0; i < codecs.size(); ++i) {
        joined += codecs[i];
        if (i + 1 != codecs.size()) joined += "\r\n";
    }
    return joined;
}

std::string MediaFile::Information(int32_t mediaInfoType) {
    if (state_ == kClosed || engine_ != Engine::PlayerControl) return "";
    return playerWindow().control().information(mediaInfoType);
}

void MediaFile::OptionsDialog() {
    if (state_ == kClosed) return;
    // The player control has no options dialog on this platform.
    if (engine_ == Engine::ModulePlayer) modulePlayer().ConfigSoundSystem();
    if (engine_ == Engine::RemotePlayer) remoteEngine().preferencesDialog();
}

void MediaFile::ShowForm(int16_t modalMode) {
    if (state_ == kClosed) return;
    // Only ModalMode 1 passes true to show; any other value passes false.
    if (engine_ == Engine::PlayerControl) playerWindow().show(modalMode == 1);
    if (engine_ == Engine::RemotePlayer) remoteEngine().showWindows();
}

void MediaFile::HideForm() {
    if (state_ == kClosed) return;
    if (engine_ == Engine::PlayerControl) playerWindow().hide();
    if (engine_ == Engine::RemotePlayer) remoteEngine().hideWindows();
}

}  // namespace zorbel::playback
