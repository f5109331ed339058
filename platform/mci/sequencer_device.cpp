/*
 * Implements the sequencer device over a MIDI sequencer built from the file path.
 * openSequencerDevice checks that the file exists before construction, and maps an Error thrown
 * during construction to a media control error number. Positions pass through clamped to the
 * sequencer's millisecond range. The constructor registers the sequencer's end callback, which
 * forwards to reportPlayEnded, and the destructor clears it.
 */
#include "platform/mci/sequencer_device.hpp"

#include <algorithm>
#include <filesystem>

#include "frame/error.hpp"
#include "platform/mci/errors.hpp"
#include "platform/mci/file_device.hpp"
#include "platform/midi/midi_file.hpp"
#include "platform/midi/sequencer.hpp"

namespace zorbel::mci {

namespace {

// Positions cross the device interface in milliseconds, the sequencer's own unit.
std::optional<uint32_t> millisOf(std::optional<Ticks> ticks) {
    if (!ticks) return std::nullopt;
    // Positions are clamped into range: -5 becomes 0, and anything past midi::kMaxSongMillis
    // becomes that maximum.
    return static_cast<uint32_t>(std::clamp<Ticks>(*ticks, 0, midi::kMaxSongMillis));
}

class SequencerDevice final : public FileDevice {
public:
    explicit SequencerDevice(const std::string& path) : sequencer_(path) {
        sequencer_.onEnd([this] { reportPlayEnded(); });
    }
    // The callback captures this, so it is cleared before the device goes away.
    ~SequencerDevice() override { sequencer_.onEnd(nullptr); }

    ErrorNumber play(std::optional<Ticks> from, std::optional<Ticks> to) override {
        // A play the sequencer refuses answers 282.
        return sequencer_.play(millisOf(from), millisOf(to)) ? kOk : kErrOutOfRange;
    }
    ErrorNumber pause() override {
        sequencer_.pause();
        return kOk;
    }
    // Goes on after a pause, to the end the play was given.
    ErrorNumber resume() override {
        sequencer_.resume();
        return kOk;
    }
    ErrorNumber stop() override {
        sequencer_.stop();
        return kOk;
    }
    // Dereferencing is safe because a position is always given here, so millisOf never returns
    // nullopt.
    ErrorNumber seek(Ticks position) override { return sequencer_.seek(*millisOf(position)) ? kOk : kErrOutOfRange; }
    // Mutes the song with a short ramp; it goes on playing.
    ErrorNumber setAudio(bool on) override {
        sequencer_.setMuted(!on);
        return kOk;
    }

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
};

}  // namespace

std::unique_ptr<Device> openSequencerDevice(const std::string& path, ErrorNumber& error) {
    std::error_code missing;
    // The error_code overload of is_regular_file does not throw; a missing path, or a directory,
    // gives 275.
    if (!std::filesystem::is_regular_file(path, missing)) {
        error = kErrFileNotFound;
        return nullptr;
    }
    try {
        return std::make_unique<SequencerDevice>(path);
    } catch (const Error& failure) {
        // An unavailable output device becomes 266, and any other Error becomes 296, an invalid
        // file.
        error = failure.number() == err::kDeviceUnavailable ? kErrCannotLoadDriver : kErrInvalidFile;
    }
    return nullptr;
}

}  // namespace zorbel::mci
