#include "platform/mci/sequencer_device.hpp"

#include <filesystem>

#include "frame/error.hpp"
#include "platform/mci/errors.hpp"
#include "platform/midi/sequencer.hpp"

namespace zorbel::mci {

namespace {

class SequencerDevice final : public Device {
public:
    explicit SequencerDevice(const std::string& path) : sequencer_(path) {
        sequencer_.onEnd([this] { reportPlayEnded(); });
    }
    ~SequencerDevice() override { sequencer_.onEnd(nullptr); }

    Capabilities capabilities() const override {
        Capabilities caps;
        caps.usesFiles = true;
        return caps;
    }

    ErrorNumber play(std::optional<Ticks> from, std::optional<Ticks> to) override {
        std::optional<uint32_t> first;
        if (from) first = static_cast<uint32_t>(*from);
        playTo_.reset();
        if (to) playTo_ = static_cast<uint32_t>(*to);
        return sequencer_.play(first, playTo_) ? kOk : kErrOutOfRange;
    }
    ErrorNumber pause() override {
        sequencer_.pause();
        return kOk;
    }
    // Goes on after a pause, to the end the play was given.
    ErrorNumber resume() override {
        if (sequencer_.mode() != midi::SequencerMode::Paused) return kOk;
        return sequencer_.play(std::nullopt, playTo_) ? kOk : kErrOutOfRange;
    }
    ErrorNumber stop() override {
        sequencer_.stop();
        return kOk;
    }
    ErrorNumber seek(Ticks position) override {
        return sequencer_.seek(static_cast<uint32_t>(position)) ? kOk : kErrOutOfRange;
    }
    // The sequencer has no mute of its own; the Synth line of the mixer mutes it.
    ErrorNumber setAudio(bool) override { return kErrUnsupportedFunction; }

    Mode mode() const override {
        switch (sequencer_.mode()) {
            case midi::SequencerMode::Playing: return Mode::Playing;
            case midi::SequencerMode::Paused: return Mode::Paused;
            case midi::SequencerMode::Stopped: break;
        }
        return Mode::Stopped;
    }
    Ticks position() const override { return sequencer_.positionMs(); }
    Ticks length() const override { return sequencer_.lengthMs(); }

private:
    midi::Sequencer sequencer_;
    std::optional<uint32_t> playTo_;
};

}  // namespace

std::unique_ptr<Device> openSequencerDevice(const std::string& path, ErrorNumber& error) {
    std::error_code missing;
    if (!std::filesystem::is_regular_file(path, missing)) {
        error = kErrFileNotFound;
        return nullptr;
    }
    try {
        return std::make_unique<SequencerDevice>(path);
    } catch (const Error& failure) {
        error = failure.number() == err::kDeviceUnavailable ? kErrCannotLoadDriver : kErrInvalidFile;
    }
    return nullptr;
}

}  // namespace zorbel::mci
