/*
 * Adapts a CD player over one platform CD drive to the interpreter's Device interface. CdDevice
 * owns the player and forwards transport commands to it, turning its results into error numbers
 * and its modes into Mode values. Lengths and track answers come from the player's table of
 * contents and are 0 whenever the player gives none. openCdDevice chooses the drive from the
 * element and builds the device through makeCdDevice.
 */
#include "platform/mci/cd_device.hpp"

#include "platform/cd/cd_drive.hpp"
#include "platform/cd/cd_player.hpp"
#include "platform/mci/errors.hpp"

namespace zorbel::mci {

namespace {

// Failed, and any result outside the listed ones, maps to the hardware error.
ErrorNumber errorOf(cd::CdResult result) {
    switch (result) {
        case cd::CdResult::Ok: return kOk;
        case cd::CdResult::NotReady: return kErrDeviceNotReady;
        case cd::CdResult::OutOfRange: return kErrOutOfRange;
        case cd::CdResult::Failed: break;
    }
    return kErrHardware;
}

class CdDevice final : public Device {
public:
    explicit CdDevice(std::shared_ptr<cd::CdDrive> drive) : player_(std::make_unique<cd::CdPlayer>(std::move(drive))) {
        // The player's end callback reaches the play-ended handler through this device. The
        // destructor clears the callback before the player is destroyed, so the player keeps no
        // pointer into the dying object.
        player_->onEnded([this] { reportPlayEnded(); });
    }
    ~CdDevice() override { player_->onEnded(nullptr); }

    int ticksPerSecond() const override { return 75; }
    Capabilities capabilities() const override {
        Capabilities caps;
        caps.canEject = true;
        caps.msfAtOpen = true;
        return caps;
    }

    ErrorNumber play(std::optional<Ticks> from, std::optional<Ticks> to) override {
        return errorOf(player_->play(address(from), address(to)));
    }
    ErrorNumber pause() override { return errorOf(player_->pause()); }
    ErrorNumber resume() override { return errorOf(player_->resume()); }
    ErrorNumber stop() override { return errorOf(player_->stop()); }
    ErrorNumber seek(Ticks position) override { return errorOf(player_->seek(static_cast<uint32_t>(position))); }
    ErrorNumber setDoor(bool open) override { return errorOf(open ? player_->openDoor() : player_->closeDoor()); }
    // Muting cannot fail here, so the answer is always success.
    ErrorNumber setAudio(bool on) override {
        player_->setMuted(!on);
        return kOk;
    }

    Mode mode() const override {
        switch (player_->mode()) {
            case cd::CdMode::Open: return Mode::Open;
            case cd::CdMode::Stopped: return Mode::Stopped;
            case cd::CdMode::Playing: return Mode::Playing;
            case cd::CdMode::Paused: return Mode::Paused;
            case cd::CdMode::NotReady: break;
        }
        // Seeking is never reported; an unready drive or an unlisted mode reads as NotReady.
        return Mode::NotReady;
    }
    Ticks position() const override { return player_->position(); }
    Ticks length() const override { return toc() ? toc()->length() : 0; }
    Ticks startPosition() const override { return toc() ? toc()->start() : 0; }
    bool mediaPresent() const override { return player_->mediaPresent(); }
    bool ready() const override { return player_->mediaPresent(); }

    int trackCount() const override { return toc() ? static_cast<int>(toc()->tracks.size()) : 0; }
    int currentTrack() const override {
        const cd::TocTrack* track = toc() ? toc()->trackAt(player_->position()) : nullptr;
        // Gives 0 when there is no table or the position lies in no track; otherwise it gives the
        // track's place in the table, counted from 1.
        return track ? indexOf(*track) : 0;
    }
    Ticks trackStart(int track) const override { return trackAt(track) ? trackAt(track)->start : 0; }
    Ticks trackLength(int track) const override { return trackAt(track) ? trackAt(track)->length : 0; }
    bool trackIsAudio(int track) const override { return trackAt(track) && trackAt(track)->audio; }

private:
    static std::optional<uint32_t> address(std::optional<Ticks> position) {
        if (!position) return std::nullopt;
        // An absent bound stays absent, meaning the current position or the end. A present bound
        // is narrowed to a 32-bit frame address.
        return static_cast<uint32_t>(*position);
    }
    const cd::Toc* toc() const { return player_->toc(); }
    // Tracks are counted 1.. in disc order, whatever number the disc gives its first.
    const cd::TocTrack* trackAt(int track) const {
        const cd::Toc* table = toc();
        if (!table || track < 1 || static_cast<size_t>(track) > table->tracks.size()) return nullptr;
        return &table->tracks[static_cast<size_t>(track) - 1];
    }
    int indexOf(const cd::TocTrack& track) const {
        // Precondition: the track lies in the vector of the table toc() returns now. The pointer
        // difference gives its 0-based place.
        return static_cast<int>(&track - toc()->tracks.data()) + 1;
    }

    std::unique_ptr<cd::CdPlayer> player_;  // its queries change its view of the drive
};

}  // namespace

std::unique_ptr<Device> openCdDevice(const std::string& drive, ErrorNumber& error) {
    std::shared_ptr<cd::CdDrive> found;
    if (drive.empty()) {
        if (!cd::cdDrives().empty()) found = cd::cdDrives().front();
        error = kErrDeviceNotInstalled;
    } else {
        found = cd::findCdDrive(drive);
        error = kErrInvalidDeviceName;
    }
    if (!found) return nullptr;
    // Each branch preset the error for its own failure, so an empty element with no drives leaves
    // 306 and an unknown name leaves 263; success overwrites it.
    error = kOk;
    return makeCdDevice(std::move(found));
}

std::unique_ptr<Device> makeCdDevice(std::shared_ptr<cd::CdDrive> drive) {
    return std::make_unique<CdDevice>(std::move(drive));
}

}  // namespace zorbel::mci
