#pragma once
// The device interface of the media control interpreter: what one opened device (a CD drive, a
// MIDI sequencer, a wave file, a media file) offers, and the description of a device type.
//
// Positions and lengths cross this interface in the device's own ticks: ticksPerSecond() of
// them make a second (1000 for milliseconds; 75 for a CD device, whose ticks are CD frames, so
// that the msf and tmsf time formats are exact). The interpreter converts to and from the time
// format a caller chose. A device never sees the command text; it answers in numbers and the
// classic error numbers of errors.hpp (0 for success).
//
// Devices are made, driven and released by the interpreter under its lock, from whatever
// thread sent the command. A device may run its sound on other threads (the audio engine's);
// then mode() and position() must be safe against those threads, and the end of a play is
// reported through the callback set by setPlayEnded(), from any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zorbel::mci {

using Ticks = int64_t;
using ErrorNumber = uint32_t;

// The sound an engine stream may still hold queued (four blocks of 20 ms and the mixing tick)
// when its device has handed over the last of a play: a caller that waits for a play to be
// heard waits this long after the device stopped playing.
inline constexpr std::chrono::milliseconds kQueuedSoundTime{120};

enum class Mode { NotReady, Stopped, Playing, Paused, Open, Seeking };

// What "capability" answers; the interpreter also derives "device type" from the type name.
struct Capabilities {
    bool canEject = false;
    bool canPlay = true;
    bool canRecord = false;
    bool canSave = false;
    bool hasAudio = true;
    bool hasVideo = false;
    bool usesFiles = false;
    bool compoundDevice = false;
    bool msfAtOpen = false;  // answers in minutes, seconds and frames until told otherwise, as a disc does
};

class Device {
public:
    virtual ~Device() = default;

    virtual int ticksPerSecond() const { return 1000; }
    virtual Capabilities capabilities() const { return {}; }

    // "play [from f] [to t]": an absent `from` plays on from the current position, an absent
    // `to` plays to the end. Both are checked against the media by the interpreter first.
    virtual ErrorNumber play(std::optional<Ticks> from, std::optional<Ticks> to) = 0;
    virtual ErrorNumber pause() = 0;
    virtual ErrorNumber resume() = 0;
    virtual ErrorNumber stop() = 0;
    // Stops playback and moves to the position (already inside start .. start + length).
    virtual ErrorNumber seek(Ticks position) = 0;

    virtual Mode mode() const = 0;
    virtual Ticks position() const = 0;
    virtual Ticks length() const = 0;
    virtual Ticks startPosition() const { return 0; }
    virtual bool mediaPresent() const { return true; }
    virtual bool ready() const { return true; }

    // Tracks: a device without tracks has one track covering the whole media.
    virtual int trackCount() const { return 1; }
    virtual int currentTrack() const { return 1; }
    virtual Ticks trackStart(int /*track*/) const { return startPosition(); }  // 1-based
    virtual Ticks trackLength(int /*track*/) const { return length(); }
    virtual bool trackIsAudio(int /*track*/) const { return true; }

    // "set door open/closed": 274 (unsupported function) where the device has no door.
    virtual ErrorNumber setDoor(bool /*open*/) { return 274; }
    // "set audio all on/off": mutes or unmutes the device's sound.
    virtual ErrorNumber setAudio(bool on) = 0;

    // Called (from any thread) when a play reaches its end by itself; not for stop or seek.
    void setPlayEnded(std::function<void()> handler) { playEnded_ = std::move(handler); }

protected:
    void reportPlayEnded() {
        if (playEnded_) playEnded_();
    }

private:
    std::function<void()> playEnded_;
};

// One device type of the interpreter, in the order "sysinfo all" lists them.
struct DeviceType {
    std::string name;     // "cdaudio", "sequencer", "waveaudio", "mpegvideo"
    std::string product;  // "info <type> product", also without an open device
    bool needsElement = false;  // a file to open (true) or a drive (false, an optional element)
    // Opens the device on the element (a file name, a drive name or ""), or sets `error`.
    std::function<std::unique_ptr<Device>(const std::string& element, ErrorNumber& error)> open;
};

}  // namespace zorbel::mci
