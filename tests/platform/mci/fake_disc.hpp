#pragma once
// A device type for the interpreter's tests: "fakedisc", a disc of tracks counted in CD frames
// whose operations only move its state, with a door, and "fakefile", a file device counted in
// milliseconds whose files exist when their names start with "song".

#include <atomic>
#include <string>
#include <vector>

#include "platform/mci/device.hpp"

namespace zorbel::mci::testing {

// Track starts in CD frames and the lead-out; 150 frames before the first track, as on a disc.
struct DiscLayout {
    std::vector<Ticks> trackStarts{150, 150 + 75 * 60, 150 + 75 * 200};
    Ticks leadOut = 150 + 75 * 300;
};

class FakeDisc final : public Device {
public:
    explicit FakeDisc(DiscLayout layout) : layout_(std::move(layout)) {}

    int ticksPerSecond() const override { return 75; }
    Capabilities capabilities() const override;

    ErrorNumber play(std::optional<Ticks> from, std::optional<Ticks> to) override;
    ErrorNumber pause() override;
    ErrorNumber resume() override;
    ErrorNumber stop() override;
    ErrorNumber seek(Ticks position) override;
    ErrorNumber setDoor(bool open) override;
    ErrorNumber setAudio(bool on) override;

    Mode mode() const override;
    Ticks position() const override { return position_; }
    Ticks length() const override { return layout_.leadOut - layout_.trackStarts.front(); }
    Ticks startPosition() const override { return layout_.trackStarts.front(); }
    bool mediaPresent() const override { return !doorOpen_; }
    int trackCount() const override { return static_cast<int>(layout_.trackStarts.size()); }
    int currentTrack() const override;
    Ticks trackStart(int track) const override;
    Ticks trackLength(int track) const override;

    // Ends the play as the sound would (for the notification tests).
    void finishPlay();

    Ticks playTo = -1;  // what the last play asked for
    bool audioOn = true;

private:
    DiscLayout layout_;
    Ticks position_ = 150;
    std::atomic<Mode> mode_{Mode::Stopped};  // a waiting play reads it from another thread
    bool doorOpen_ = false;
};

// "fakedisc" (no element) and "fakefile" (a file element); the last opened disc in `lastDisc`.
std::vector<DeviceType> fakeTypes(FakeDisc** lastDisc);

}  // namespace zorbel::mci::testing
