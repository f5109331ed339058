#include "platform/mci/sequencer_device.hpp"

#include <algorithm>
#include <optional>

#include "frame/error.hpp"
#include "platform/mci/errors.hpp"
#include "platform/midi/midi_file.hpp"
#include "platform/midi/sequencer.hpp"

namespace zorbel::mci {

namespace {

using midi::SequencerMode;

// Positions cross the device interface in milliseconds, the sequencer's own unit.
std::optional<uint32_t> millisOf(std::optional<Ticks> ticks) {
    if (!ticks) return std::nullopt;
    return static_cast<uint32_t>(std::clamp<Ticks>(*ticks, 0, midi::kMaxSongMillis));
}

class SequencerDevice final : public Device {
public:
    explicit SequencerDevice(const std::string& path) : sequencer_(path) {
        sequencer_.onEnd([this] { reportPlayEnded(); });
    }

    Capabilities capabilities() const override {
        Capabilities caps;
        caps.usesFiles = true;
        return caps;
    }

    ErrorNumber play(std::optional<Ticks> from, std::optional<Ticks> to) override {
        return sequencer_.play(millisOf(from), millisOf(to)) ? kOk : kErrOutOfRange;
    }
    ErrorNumber pause() override {
        sequencer_.pause();
        return kOk;
    }
    ErrorNumber resume() override {
        if (sequencer_.mode() == SequencerMode::Paused) sequencer_.play();
        return kOk;
    }
    ErrorNumber stop() override {
        sequencer_.stop();
        return kOk;
    }
    ErrorNumber seek(Ticks position) override { return sequencer_.seek(*millisOf(position)) ? kOk : kErrOutOfRange; }
    ErrorNumber setAudio(bool on) override {
        sequencer_.setMuted(!on);
        return kOk;
    }

    Mode mode() const override {
        switch (sequencer_.mode()) {
            case SequencerMode::Playing: return Mode::Playing;
            case SequencerMode::Paused: return Mode::Paused;
            case SequencerMode::Stopped: break;
        }
        return Mode::Stopped;
    }
    Ticks position() const override { return sequencer_.positionMs(); }
    Ticks length() const override { return sequencer_.lengthMs(); }

private:
    midi::Sequencer sequencer_;
};

ErrorNumber errorNumberOf(const Error& e) {
    switch (e.number()) {
        case err::kFileNotFound:
        case err::kPathNotFound: return kErrFileNotFound;
        case midi::kInvalidFileFormat: return kErrInvalidFile;
        case err::kDeviceUnavailable: return kErrCannotLoadDriver;
        default: return kErrFileRead;
    }
}

}  // namespace

std::unique_ptr<Device> openSequencerDevice(const std::string& path, ErrorNumber& error) {
    try {
        auto device = std::make_unique<SequencerDevice>(path);
        error = kOk;
        return device;
    } catch (const Error& e) {
        error = errorNumberOf(e);
        return nullptr;
    }
}

}  // namespace zorbel::mci
