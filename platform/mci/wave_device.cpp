/*
 * A "waveaudio" device that wraps a SoundFilePlayer behind the FileDevice interface. open turns
 * the player's open result into an MCI error number and connects the player's end report to the
 * device. The play, pause, resume, stop, seek and audio calls forward to the player and all answer
 * kOk. Positions cross the boundary as milliseconds and are converted to frames at the file's
 * sample rate, in both directions. openWaveDevice builds the device through openFileDevice.
 */
#include "platform/mci/wave_device.hpp"

#include "platform/mci/errors.hpp"
#include "platform/mci/file_device.hpp"
#include "platform/mci/sound_file_player.hpp"

namespace zorbel::mci {

namespace {

class WaveDevice final : public FileDevice {
public:
    ErrorNumber open(const std::string& path) {
        switch (player_.open(path)) {
            case SoundFilePlayer::OpenResult::Ok: break;
            case SoundFilePlayer::OpenResult::NotFound: return kErrFileNotFound;
            case SoundFilePlayer::OpenResult::Unreadable: return kErrInvalidFile;
        }
        // Only a successful open installs the end report, which calls reportPlayEnded on this
        // device.
        player_.onEnded([this] { reportPlayEnded(); });
        return kOk;
    }

    ErrorNumber play(std::optional<Ticks> from, std::optional<Ticks> to) override {
        // A missing start plays from the current position, and a missing end plays through the
        // last frame.
        const int64_t first = from ? framesAt(*from) : player_.position();
        const int64_t last = to ? framesAt(*to) : player_.frames();
        player_.play(first, last);
        return kOk;
    }
    ErrorNumber pause() override {
        player_.pause();
        return kOk;
    }
    ErrorNumber resume() override {
        player_.resume();
        return kOk;
    }
    ErrorNumber stop() override {
        player_.stop();
        return kOk;
    }
    ErrorNumber seek(Ticks position) override {
        player_.seek(framesAt(position));
        return kOk;
    }
    ErrorNumber setAudio(bool on) override {
        player_.setMuted(!on);
        return kOk;
    }

    Mode mode() const override {
        // Paused is tested first, so a paused player reads as Paused whatever playing() answers.
        if (player_.paused()) return Mode::Paused;
        return player_.playing() ? Mode::Playing : Mode::Stopped;
    }
    Ticks position() const override { return ticksAt(player_.position()); }
    Ticks length() const override { return ticksAt(player_.frames()); }

private:
    // The multiply comes before the divide, so only the final result is truncated: 1500 ms at
    // 44100 Hz gives 1500 * 44100 / 1000 = 66150 frames.
    int64_t framesAt(Ticks ms) const { return ms * player_.sampleRate() / 1000; }
    // This is the inverse of framesAt and truncates: 66150 frames at 44100 Hz give 1500 ms, and
    // 66170 frames also give 1500.
    Ticks ticksAt(int64_t frames) const { return frames * 1000 / player_.sampleRate(); }

    SoundFilePlayer player_;
};

}  // namespace

std::unique_ptr<Device> openWaveDevice(const std::string& path, ErrorNumber& error) {
    return openFileDevice<WaveDevice>(path, error);
}

}  // namespace zorbel::mci
