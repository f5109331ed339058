/*
 * Implements the mpegvideo device over a media player control. Positions cross in milliseconds and
 * are converted to and from the player's seconds. A held_ flag separates a stop or seek, both of
 * which pause the player, from a real pause. That flag changes which mode is reported and whether
 * resume restarts the player. The player's end-of-stream event reaches the interpreter through
 * reportPlayEnded.
 */
#include "platform/mci/media_device.hpp"

#include <cmath>
#include <filesystem>

#include "platform/mci/errors.hpp"
#include "platform/mci/file_device.hpp"
#include "platform/media/media_player.hpp"

namespace zorbel::mci {

namespace {

class MediaDevice final : public FileDevice {
public:
    ErrorNumber open(const std::string& path) {
        std::error_code error;
        // The error_code overload of is_regular_file does not throw. A missing path, or a
        // directory, gives 275 before the player is touched.
        if (!std::filesystem::is_regular_file(path, error)) return kErrFileNotFound;
        media::PlayerEvents events;
        // The events are set before the player opens, so the end of a play started later reaches
        // reportPlayEnded.
        events.endOfStream = [this] { reportPlayEnded(); };
        player_.setEvents(std::move(events));
        return player_.open(path) ? kOk : kErrInvalidFile;
    }

    // The control plays to the end of the media: an end position is not supported.
    ErrorNumber play(std::optional<Ticks> from, std::optional<Ticks> to) override {
        // An end position is accepted only when it equals the length. "to 5000" on a 5000 ms file
        // plays, while "to 4000" answers 274.
        if (to && *to != length()) return kErrUnsupportedFunction;
        // Milliseconds become the player's seconds: 1500 becomes 1.5.
        if (from) player_.setPosition(static_cast<double>(*from) / 1000.0);
        // Clearing held_ lets mode() report Paused again after a later pause.
        held_ = false;
        player_.play();
        return kOk;
    }
    ErrorNumber pause() override {
        player_.pause();
        return kOk;
    }
    ErrorNumber resume() override {
        // Resume does nothing after stop or seek, because held_ is set.
        if (!held_ && player_.playState() == media::PlayState::Paused) player_.play();
        return kOk;
    }
    ErrorNumber stop() override {
        // Holds the position, as a media control stop does; the control's own stop rewinds.
        const double at = player_.position();
        held_ = true;
        player_.pause();
        player_.setPosition(at);
        return kOk;
    }
    ErrorNumber seek(Ticks position) override {
        held_ = true;
        player_.pause();
        player_.setPosition(static_cast<double>(position) / 1000.0);
        return kOk;
    }
    ErrorNumber setAudio(bool on) override {
        player_.setMute(!on);
        return kOk;
    }

    Mode mode() const override {
        switch (player_.playState()) {
            case media::PlayState::Playing: return Mode::Playing;
            case media::PlayState::Paused: return held_ ? Mode::Stopped : Mode::Paused;
            default: return Mode::Stopped;
        }
    }
    // Seconds are rounded to whole milliseconds, halves away from zero: 1.2345 s gives 1235.
    Ticks position() const override { return std::llround(player_.position() * 1000.0); }
    Ticks length() const override { return std::llround(player_.length() * 1000.0); }

private:
    media::MediaPlayer player_;
    bool held_ = false;  // paused by stop or seek: reported as stopped, not resumed
};

}  // namespace

std::unique_ptr<Device> openMediaDevice(const std::string& path, ErrorNumber& error) {
    return openFileDevice<MediaDevice>(path, error);
}

}  // namespace zorbel::mci
