/*
 * Registers MediaFile's host-visible fields, properties, methods and events, and manages the
 * lifetime of its three playback engines. The constructor starts the two default drivers through
 * NotifyDriverAdded, which removes any that fail from the list. startDriver and stopDriver map a
 * normalised driver name onto creating or releasing one engine; the remote engine may be installed
 * first. The destructor closes an open file, then stops each string driver in the list and
 * releases what is left. The setters guard their writes by state or value.
 */
#include "playback/media_file.hpp"

#include "frame/class_builder.hpp"
#include "frame/text.hpp"
#include "platform/system/file_ops.hpp"
#include "resources/install_component.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::playback {

const ClassInfo& MediaFile::typeInfo() {
    using C = MediaFile;
    using P = Param;
    // Events are raised by slot index, so EndOfMedia, MediaError and UserCanceled must stay
    // registered in the order of kEndOfMedia, kMediaError and kUserCanceled.
    static const ClassInfo info = ClassBuilder<C>("MediaFile", &zorbelIdentity("MediaFile"))
                                      .stored("ShowControls", &C::ShowControls)
                                      .stored("ShowControlsNavigation", &C::ShowControlsNavigation)
                                      .stored("ShowControlsVolume", &C::ShowControlsVolume)
                                      .stored("ShowControlsTrackerBar", &C::ShowControlsTrackerBar)
                                      .stored("ShowStatusBar", &C::ShowStatusBar)
                                      .stored("ShowLogoDuringLoad", &C::ShowLogoDuringLoad)
                                      .stored("ShowFunctions", &C::ShowFunctions)
                                      .stored("ShowClipInfo", &C::ShowClipInfo)
                                      .stored("CenterForm", &C::CenterForm)
                                      .stored("AutoCloseForm", &C::AutoCloseForm)
                                      .stored("ClickToTerminate", &C::ClickToTerminate)
                                      .stored("Tag", &C::Tag)
                                      .stored("LastErrorCode", &C::LastErrorCode)
                                      .stored("LastErrorDesc", &C::LastErrorDesc)
                                      .stored("LastErrorText", &C::LastErrorText)
                                      .property("OutputDrivers", &C::OutputDrivers, &C::setOutputDrivers)
                                      .method("NotifyDriverAdded", &C::NotifyDriverAdded, {"NewDriver"})
                                      .method("OpenFile", &C::OpenFile, {P::opt("Filename", "")})
                                      .method("Play", &C::Play)
                                      .method("Pause", &C::Pause)
                                      .method("StopPlay", &C::StopPlay)
                                      .method("CloseFile", &C::CloseFile)
                                      .property("position", &C::position, &C::setPosition)
                                      .property("Length", &C::Length)
                                      .property("PlayState", &C::PlayState)
                                      .property("volume", &C::volume, &C::setVolume)
                                      .property("Mute", &C::Mute, &C::setMute)
                                      .property("Codecs", &C::Codecs)
                                      .property("Information", &C::Information, {"MediaInfoType"})
                                      .method("OptionsDialog", &C::OptionsDialog)
                                      .method("ShowForm", &C::ShowForm, {P::opt("ModalMode", Variant::integer(0))})
                                      .method("HideForm", &C::HideForm)
                                      .method("GetStatus", &C::GetStatus)
                                      .property("File", &C::File, &C::setFile)
                                      .property("Repeat", &C::Repeat, &C::setRepeat)
                                      .property("AppendSilence", &C::AppendSilence, &C::setAppendSilence)
                                      .method("SetControlMixer", &C::SetControlMixer, {"MixerIndex"})
                                      .property("GlobalVolume", &C::GlobalVolume, &C::setGlobalVolume)
                                      .method("FadeOut", &C::FadeOut, {"Duration"})
                                      .method("FadeIn", &C::FadeIn, {"Duration"})
                                      .event("EndOfMedia")
                                      .event("MediaError")
                                      .event("UserCanceled")
                                      .build();
    return info;
}

MediaFile::MediaFile() : outputDrivers_(makeCollection()) {
    SetControlMixer(1);
    // The timer's callback holds this, which is why the destructor resets the timer before it
    // releases the engines.
    timer_ = std::make_unique<MusicTimer>([this] { pollForEnd(); });
    // The two default drivers go into the list first and are started afterwards; a driver that
    // fails to start is taken out again by NotifyDriverAdded.
    for (const char* driver : {"MP2", "Midas"}) outputDrivers_->items().add(Variant(driver));
    NotifyDriverAdded("MP2");
    NotifyDriverAdded("Midas");
}

MediaFile::~MediaFile() {
    try {
        // Closing first lets the engine stop playback while it still exists; an error from it must
        // not leave the destructor.
        if (state_ != kClosed) CloseFile();
    } catch (const Error&) {
        // Closing is best effort here; the engines below are released either way.
    }
    timer_.reset();
    if (outputDrivers_) {
        // Only string entries name drivers; other entries in a host-supplied list are skipped.
        for (const Variant& driver : outputDrivers_->items().items()) {
            if (driver.type() == VarType::String) stopDriver(driver.toString());
        }
    }
    // Releases whatever stopDriver left, for instance engines whose driver names a host removed
    // from the list.
    playerWindow_.reset();
    modulePlayer_.reset();
}

void MediaFile::NotifyDriverAdded(std::string newDriver) {
    // A driver that starts stays in the list. For one that fails, only its first entry with the
    // same normalised name is removed; without a list nothing is removed.
    if (startDriver(newDriver) || !outputDrivers_) return;
    const std::string wanted = normalisedDriver(newDriver);
    KeyedCollection& drivers = outputDrivers_->items();
    for (size_t position = 1; position <= drivers.count(); ++position) {
        const Variant& entry = drivers.at(position);
        if (entry.type() == VarType::String && normalisedDriver(entry.toString()) == wanted) {
            // Removal is by 1-based position passed as a long Variant, so a duplicate entry later
            // in the list stays.
            drivers.remove(Variant::longValue(static_cast<int32_t>(position)));
            return;
        }
    }
}

// Returns whether an engine was prepared; an error while creating the player window or the module
// player counts as failure instead of propagating.
bool MediaFile::startDriver(const std::string& driver) {
    const std::string name = normalisedDriver(driver);
    try {
        if (name == "mp2") {
            playerWindow_.reset();  // a running control of an earlier window stops first
            playerWindow_ = std::make_unique<PlayerWindow>();
            return true;
        }
        if (name == "midas") {
            modulePlayer_ = makeRef<MODFile>();
            return true;
        }
    } catch (const Error&) {
        return false;
    }
    // Called outside the try, since startRemoteEngine catches its own errors.
    if (name == "winamp2") return startRemoteEngine();
    // "mci", "mikmod" and unknown names prepare nothing.
    return false;
}

// The remote player: the remote-control library's API object, installed from the library's
// own copy when it cannot be created; then the outside player is started.
bool MediaFile::startRemoteEngine() {
    try {
        remoteEngine_ = std::make_unique<RemoteEngine>();
    } catch (const Error&) {
        bool installed = true;  // an installer that raised counts as done: the creation decides
        try {
            installed = resources::installComponent("BRAXTEL", "Braxtel.dll", true);
        } catch (const Error&) {
        }
        // An installer that returned false ends the attempt without a second creation.
        if (!installed) return false;
        try {
            remoteEngine_ = std::make_unique<RemoteEngine>();
        } catch (const Error&) {
            return false;
        }
    }
    try {
        // Creating the API object is not enough: the driver counts as started only once the
        // outside player starts too.
        remoteEngine_->startWinAmp();
        return true;
    } catch (const Error&) {
        return false;
    }
}

// Each name is tested on its own; an unknown name releases nothing.
void MediaFile::stopDriver(const std::string& driver) {
    const std::string name = normalisedDriver(driver);
    if (name == "mp2") playerWindow_.reset();
    if (name == "midas") modulePlayer_.reset();
    if (name == "winamp2" && remoteEngine_) {
        try {
            // The outside player is asked to quit before its API object goes; if that fails, the
            // object is still released.
            remoteEngine_->killWinAmp();
        } catch (const Error&) {
        }
        remoteEngine_.reset();
    }
}

void MediaFile::setFile(std::string value) {
    // The name cannot change while a file is open. A name that does not exist is dropped without
    // an error, and the previous name stays.
    if (state_ != kClosed) return;
    // Names on this platform tell letter case apart: the exact trimmed name must exist.
    std::string name = text::trim(value);
    if (system::fileExists(name)) fileName_ = std::move(name);
}

void MediaFile::setRepeat(bool value) {
    // Only the playing state refuses the write; closed and open accept it.
    if (state_ == kPlaying) {
        throw Error(kRepeatWhilePlaying, "Cannot set Repeat property while playing");
    }
    switch (engine_) {
        case Engine::PlayerControl: {
            // Error 91 when no player window exists. The window must be loaded before its control
            // takes the play count, and repeat_ changes only after that, so a failure leaves
            // Repeat unchanged.
            PlayerWindow& window = playerWindow();
            window.load(this);
            window.control().setPlayCount(value ? 0 : 1);
            repeat_ = value;
            break;
        }
        case Engine::ModulePlayer: repeat_ = value; break;
        // For the remote player the value is dropped, and Repeat keeps reading the old one.
        case Engine::RemotePlayer: break;
    }
}

void MediaFile::setAppendSilence(int32_t value) {
    // Negative values are ignored; 0 means EndOfMedia is raised with no wait.
    if (value >= 0) silenceMilliseconds_ = value;
}

window::WindowHandle MediaFile::playerWindowHandle() const {
    return playerWindow_ ? playerWindow_->handle() : window::kNoWindow;
}

PlayerWindow& MediaFile::playerWindow() {
    if (!playerWindow_) throw Error::runtime(err::kObjectNotSet);
    return *playerWindow_;
}

MODFile& MediaFile::modulePlayer() {
    if (!modulePlayer_) throw Error::runtime(err::kObjectNotSet);
    return *modulePlayer_;
}

RemoteEngine& MediaFile::remoteEngine() {
    if (!remoteEngine_) throw Error::runtime(err::kObjectNotSet);
    return *remoteEngine_;
}

std::string mediaErrorText(MediaFailure failure, const std::string& fileName, const std::string& description,
                           int32_t number) {
    const char* lead = failure == MediaFailure::Open ? "Beim Öffnen der Datei \"" : "Beim Abspielen der Datei \"";
    // Joins the lead, the file name, CR LF, the description and the number in brackets; number 5
    // gives a text ending in " (5)".
    return lead + fileName + "\" ist ein Fehler aufgetreten:\r\n" + description + " (" + std::to_string(number) + ")";
}

}  // namespace zorbel::playback
