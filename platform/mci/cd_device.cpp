#include "platform/mci/cd_device.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/cd/cd_player.hpp"
#include "platform/mci/errors.hpp"

namespace zorbel::mci {
namespace {

ErrorNumber errorOf(cd::CdResult result) {
    switch (result) {
        case cd::CdResult::Ok: return kOk;
        case cd::CdResult::NotReady: return kErrDeviceNotReady;
        case cd::CdResult::OutOfRange: return kErrOutOfRange;
        case cd::CdResult::Failed: return kErrHardware;
    }
    return kErrHardware;
}

Mode modeOf(cd::CdMode mode) {
    switch (mode) {
        case cd::CdMode::NotReady: return Mode::NotReady;
        case cd::CdMode::Open: return Mode::Open;
        case cd::CdMode::Stopped: return Mode::Stopped;
        case cd::CdMode::Playing: return Mode::Playing;
        case cd::CdMode::Paused: return Mode::Paused;
    }
    return Mode::NotReady;
}

class CdDevice final : public Device {
public:
    explicit CdDevice(std::shared_ptr<cd::CdDrive> drive) : player_(std::move(drive)) {
        player_.onEnded([this] { reportPlayEnded(); });
    }

    int ticksPerSecond() const override { return cd::kFramesPerSecond; }
    Capabilities capabilities() const override {
        Capabilities caps;
        caps.canEject = true;
        return caps;
    }

    ErrorNumber play(std::optional<Ticks> from, std::optional<Ticks> to) override {
        auto address = [](std::optional<Ticks> ticks) -> std::optional<uint32_t> {
            if (!ticks) return std::nullopt;
            return static_cast<uint32_t>(std::clamp<Ticks>(*ticks, 0, UINT32_MAX));
        };
        return errorOf(player_.play(address(from), address(to)));
    }
    ErrorNumber pause() override { return errorOf(player_.pause()); }
    ErrorNumber resume() override { return errorOf(player_.resume()); }
    ErrorNumber stop() override { return errorOf(player_.stop()); }
    ErrorNumber seek(Ticks position) override {
        return errorOf(player_.seek(static_cast<uint32_t>(std::clamp<Ticks>(position, 0, UINT32_MAX))));
    }
    ErrorNumber setDoor(bool open) override { return errorOf(open ? player_.openDoor() : player_.closeDoor()); }
    ErrorNumber setAudio(bool on) override {
        player_.setMuted(!on);
        return kOk;
    }

    Mode mode() const override { return modeOf(player_.mode()); }
    Ticks position() const override { return player_.position(); }
    Ticks length() const override { return toc() ? toc()->length() : 0; }
    Ticks startPosition() const override { return toc() ? toc()->start() : 0; }
    bool mediaPresent() const override { return player_.mediaPresent(); }
    bool ready() const override { return player_.mediaPresent(); }

    int trackCount() const override { return toc() ? static_cast<int>(toc()->tracks.size()) : 0; }
    int currentTrack() const override {
        const cd::TocTrack* track = toc() ? toc()->trackAt(player_.position()) : nullptr;
        return track ? trackIndex(*track) : 0;
    }
    Ticks trackStart(int track) const override { return at(track) ? at(track)->start : 0; }
    Ticks trackLength(int track) const override { return at(track) ? at(track)->length : 0; }
    bool trackIsAudio(int track) const override { return at(track) && at(track)->audio; }

private:
    const cd::Toc* toc() const { return player_.toc(); }
    // Tracks are counted from 1 in disc order, whatever number the first one carries.
    const cd::TocTrack* at(int track) const {
        const cd::Toc* t = toc();
        if (!t || track < 1 || static_cast<size_t>(track) > t->tracks.size()) return nullptr;
        return &t->tracks[static_cast<size_t>(track - 1)];
    }
    int trackIndex(const cd::TocTrack& track) const { return static_cast<int>(&track - toc()->tracks.data()) + 1; }

    mutable cd::CdPlayer player_;  // follows the drive's door and disc when asked
};

}  // namespace

std::unique_ptr<Device> openCdDevice(const std::string& element, ErrorNumber& error) {
    const auto& drives = cd::cdDrives();
    std::shared_ptr<cd::CdDrive> drive = element.empty() ? (drives.empty() ? nullptr : drives.front())
                                                         : cd::findCdDrive(element);
    if (!drive) {
        error = kErrInvalidDeviceName;
        return nullptr;
    }
    return makeCdDevice(std::move(drive));
}

std::unique_ptr<Device> makeCdDevice(std::shared_ptr<cd::CdDrive> drive) {
    return std::make_unique<CdDevice>(std::move(drive));
}

}  // namespace zorbel::mci
