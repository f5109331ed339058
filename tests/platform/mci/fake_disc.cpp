/*
 * Implements the devices behind the interpreter's tests. FakeDisc only records what it is told:
 * play, pause, seek and the door change its position, requested end and mode, and a test ends a
 * play itself through finishPlay, which reports the end as real sound would. FakeFile keeps a
 * position and a playing flag over a fixed minute. fakeTypes wraps both in device types whose
 * factories build them, storing each new disc through the caller's pointer so the test can drive
 * it.
 */
#include "tests/platform/mci/fake_disc.hpp"

#include "platform/mci/errors.hpp"

namespace zorbel::mci::testing {

Capabilities FakeDisc::capabilities() const {
    Capabilities caps;
    caps.canEject = true;
    return caps;
}

// A missing end is kept as -1; no range is checked here.
ErrorNumber FakeDisc::play(std::optional<Ticks> from, std::optional<Ticks> to) {
    if (from) position_ = *from;
    playTo = to.value_or(-1);
    mode_ = Mode::Playing;
    return kOk;
}

// Pause and resume succeed from any mode but change it only from Playing or Paused.
ErrorNumber FakeDisc::pause() {
    if (mode_ == Mode::Playing) mode_ = Mode::Paused;
    return kOk;
}

ErrorNumber FakeDisc::resume() {
    if (mode_ == Mode::Paused) mode_ = Mode::Playing;
    return kOk;
}

ErrorNumber FakeDisc::stop() {
    mode_ = Mode::Stopped;
    return kOk;
}

// A seek, like moving the door, always leaves the disc stopped.
ErrorNumber FakeDisc::seek(Ticks position) {
    position_ = position;
    mode_ = Mode::Stopped;
    return kOk;
}

ErrorNumber FakeDisc::setDoor(bool open) {
    doorOpen_ = open;
    mode_ = Mode::Stopped;
    return kOk;
}

ErrorNumber FakeDisc::setAudio(bool on) {
    audioOn = on;
    return kOk;
}

// An open door reports Open whatever the stored mode.
Mode FakeDisc::mode() const { return doorOpen_ ? Mode::Open : mode_.load(); }

int FakeDisc::currentTrack() const {
    // The last track whose start is at or before the position; a position before the first track
    // still counts as track 1. With the default starts 150, 4650 and 15150, position 6910 gives
    // track 2.
    int track = 1;
    for (int t = 1; t <= trackCount(); ++t) {
        if (trackStart(t) <= position_) track = t;
    }
    return track;
}

Ticks FakeDisc::trackStart(int track) const { return layout_.trackStarts.at(static_cast<size_t>(track - 1)); }

Ticks FakeDisc::trackLength(int track) const {
    // The last track runs to the lead-out: 22650 - 15150 = 7500 frames in the default layout. A
    // track outside 1 to trackCount makes trackStart throw.
    const Ticks end = track < trackCount() ? trackStart(track + 1) : layout_.leadOut;
    return end - trackStart(track);
}

void FakeDisc::finishPlay() {
    // The mode is stopped before the end is reported, so a waiting play that wakes sees it.
    mode_ = Mode::Stopped;
    reportPlayEnded();
}

namespace {

// A file device: one minute long, positions in milliseconds.
class FakeFile final : public Device {
public:
    ErrorNumber play(std::optional<Ticks> from, std::optional<Ticks>) override {
        if (from) position_ = *from;
        playing_ = true;
        return kOk;
    }
    // There is no paused mode here: pausing stops, and resume does nothing.
    ErrorNumber pause() override { return stop(); }
    ErrorNumber resume() override { return kOk; }
    ErrorNumber stop() override {
        playing_ = false;
        return kOk;
    }
    ErrorNumber seek(Ticks position) override {
        position_ = position;
        return stop();
    }
    ErrorNumber setAudio(bool) override { return kOk; }
    Mode mode() const override { return playing_ ? Mode::Playing : Mode::Stopped; }
    Ticks position() const override { return position_; }
    Ticks length() const override { return 60000; }

private:
    Ticks position_ = 0;
    bool playing_ = false;
};

}  // namespace

std::vector<DeviceType> fakeTypes(FakeDisc** lastDisc) {
    DeviceType disc{"fakedisc", "Fake Disc Drive", false,
                    [lastDisc](const std::string&, ErrorNumber&) -> std::unique_ptr<Device> {
                        // The stored raw pointer stays valid only while the interpreter keeps that
                        // device open.
                        auto device = std::make_unique<FakeDisc>(DiscLayout{});
                        *lastDisc = device.get();
                        return device;
                    }};
    DeviceType file{"fakefile", "Fake File Player", true,
                    [](const std::string& element, ErrorNumber& error) -> std::unique_ptr<Device> {
                        // Elements not starting with "song" count as missing files and create
                        // nothing.
                        if (element.rfind("song", 0) != 0) {
                            error = kErrFileNotFound;
                            return nullptr;
                        }
                        return std::make_unique<FakeFile>();
                    }};
    return {disc, file};
}

}  // namespace zorbel::mci::testing
