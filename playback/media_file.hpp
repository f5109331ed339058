#pragma once
// MediaFile: the universal player. One object plays one file at a time through the engine its
// output drivers choose by the file's extension: the player control (on the player window), the
// module player, or the remote player (the outside player driven through the remote-control
// library). It reports the end of the media (after the appended silence), playback
// errors and the user's click on the player window as the events EndOfMedia, MediaError and
// UserCanceled; failures to open are kept in LastErrorCode, LastErrorDesc and LastErrorText
// (German texts, as hosts show and compare them) instead of being raised.
//
// Units follow the engine: seconds for the player control, song positions for modules; volume
// in hundredths of a decibel (-10000 .. 0). The master volume and the fades work on the control
// mixer's speakers volume through the mixer object tree; the fades and the silence wait pump
// the thread's message queue, so host calls and events may run while they wait, and every such
// wait re-checks the state it depends on. GetStatus: 0 closed, 1 open, 2 playing.

#include <cstdint>
#include <memory>
#include <string>

#include "frame/collection_object.hpp"
#include "frame/object.hpp"
#include "mixer/mixer.hpp"
#include "playback/mod_file.hpp"
#include "playback/music_timer.hpp"
#include "playback/output_drivers.hpp"
#include "playback/player_window.hpp"
#include "playback/remote_engine.hpp"

namespace zorbel::playback {

class MediaFile final : public Dispatchable<MediaFile>, private PlayerWindowOwner {
public:
    static const ClassInfo& typeInfo();

    // The media state GetStatus reports.
    enum : int16_t { kClosed = 0, kOpen = 1, kPlaying = 2 };
    // The events, in slot order.
    enum : size_t { kEndOfMedia = 0, kMediaError = 1, kUserCanceled = 2 };
    // LastErrorCode of the module player's failures.
    static constexpr int32_t kModuleErrorCode = 894327;
    // Raised when Repeat is written while playing.
    static constexpr int32_t kRepeatWhilePlaying = static_cast<int32_t>(0x80041E9Bu);

    MediaFile();
    ~MediaFile() override;

    // Display options handed to the player control at open.
    bool ShowControls = true;
    bool ShowControlsNavigation = true;
    bool ShowControlsVolume = true;
    bool ShowControlsTrackerBar = true;
    bool ShowStatusBar = true;
    bool ShowLogoDuringLoad = true;
    bool ShowFunctions = true;
    bool ShowClipInfo = false;
    bool CenterForm = true;
    bool AutoCloseForm = false;
    bool ClickToTerminate = true;
    std::string Tag;
    int32_t LastErrorCode = 0;
    std::string LastErrorDesc;
    std::string LastErrorText;

    // Output drivers.
    Ref<Collection> OutputDrivers() const { return outputDrivers_; }
    void setOutputDrivers(Ref<Collection> drivers) { outputDrivers_ = std::move(drivers); }
    void NotifyDriverAdded(std::string newDriver);

    // Playback.
    int32_t OpenFile(std::string fileName);
    void Play();
    void Pause();
    void StopPlay();
    void CloseFile();
    double position();
    void setPosition(double value);
    double Length();
    int32_t PlayState();
    int32_t volume();
    void setVolume(int32_t value);
    bool Mute();
    void setMute(bool value);
    std::string Codecs();
    std::string Information(int32_t mediaInfoType);
    void OptionsDialog();
    void ShowForm(int16_t modalMode);
    void HideForm();
    int16_t GetStatus() const { return state_; }
    std::string File() const { return fileName_; }
    void setFile(std::string value);
    bool Repeat() const { return repeat_; }
    void setRepeat(bool value);
    int32_t AppendSilence() const { return silenceMilliseconds_; }
    void setAppendSilence(int32_t value);

    // Master volume and fades (Duration in seconds).
    void SetControlMixer(int32_t mixerIndex);
    int32_t GlobalVolume();
    void setGlobalVolume(int32_t value);
    void FadeOut(int32_t duration);
    void FadeIn(int32_t duration);

    // The windows behind the object, for hosts and tests that look at them.
    window::WindowHandle playerWindowHandle() const;
    window::WindowHandle timerWindowHandle() const { return timer_->handle(); }
    bool endPollEnabled() const { return timer_->enabled(); }

private:
    // PlayerWindowOwner: the player control's reports.
    void playerEnded() override;
    void playerClicked() override;
    void playerFailed() override;
    bool centreOnScreen() const override { return CenterForm; }

    bool startDriver(const std::string& driver);
    void stopDriver(const std::string& driver);
    int32_t openModule();
    int32_t openRemote();
    int32_t openWithPlayerControl();
    void reportOpenFailure(int32_t number, const std::string& description);
    // The engine object of the open file's engine; error 91 when it does not exist.
    PlayerWindow& playerWindow();
    MODFile& modulePlayer();
    RemoteEngine& remoteEngine();
    bool startRemoteEngine();
    void pollForEnd();
    void onEndOfMedia();
    bool waitSilence();
    void onUserCancel();

    Ref<Collection> outputDrivers_;
    Ref<mixer::Mixer> controlMixer_;
    std::unique_ptr<PlayerWindow> playerWindow_;
    Ref<MODFile> modulePlayer_;
    std::unique_ptr<RemoteEngine> remoteEngine_;
    std::unique_ptr<MusicTimer> timer_;
    std::string fileName_;
    int16_t state_ = kClosed;
    Engine engine_ = Engine::PlayerControl;
    bool repeat_ = false;
    int32_t silenceMilliseconds_ = 0;
    bool endingMedia_ = false;  // an end of media is being handled: a second one waits its turn
};

// The text LastErrorText holds: "Beim Öffnen der Datei ..." or "Beim Abspielen der Datei ...".
enum class MediaFailure { Open, Playback };
std::string mediaErrorText(MediaFailure failure, const std::string& fileName, const std::string& description,
                           int32_t number);

}  // namespace zorbel::playback
