#pragma once
// Playing the disc of one drive through the audio engine, on the software mixer's "CD Audio"
// line: play a range, pause and resume, seek (which stops), stop, the position and the mode.
// At full volume the disc's samples reach the output bit for bit.
//
// Positions are disc addresses (toc.hpp). The player follows its drive: when the door opens
// or another disc comes in, playing stops and the position goes to the new disc's start.
// Used on one thread, the one that made it. The ended handler runs on the audio engine's
// thread when a play has handed the last sound of its range to the engine (not after stop,
// seek or an open door); it must not call back into the player.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/cd/cd_drive.hpp"
#include "platform/cd/play_cursor.hpp"

namespace zorbel::audio {
class Stream;
}

namespace zorbel::cd {

enum class CdMode { NotReady, Open, Stopped, Playing, Paused };
enum class CdResult {
    Ok,
    NotReady,    // door open, no disc, or a disc that cannot be read
    OutOfRange,  // a position outside the disc, or a range that ends before it starts
    Failed,      // the drive refused (tray), or the audio engine could not make a stream
};

// "not ready", "open", "stopped", "playing", "paused".
const char* modeText(CdMode mode);

class CdPlayer {
public:
    explicit CdPlayer(std::shared_ptr<CdDrive> drive);
    ~CdPlayer();
    CdPlayer(const CdPlayer&) = delete;
    CdPlayer& operator=(const CdPlayer&) = delete;

    CdDrive& drive() { return *drive_; }
    // The disc's table of contents; null when no disc is ready.
    const Toc* toc();
    bool mediaPresent() { return toc() != nullptr; }
    CdMode mode();  // "playing" lasts until the play's last sound has been heard
    // The address playing now, or where play would start.
    uint32_t position();

    // Plays from `from` (default: the position) to `to` (default: the lead-out).
    CdResult play(std::optional<uint32_t> from, std::optional<uint32_t> to);
    CdResult pause();   // Ok also when not playing
    CdResult resume();  // goes on after pause; Ok also when not paused
    CdResult stop();
    CdResult seek(uint32_t address);  // stops; the lead-out is a valid target
    CdResult openDoor();
    CdResult closeDoor();

    // Silences the sound while muted; the play goes on.
    void setMuted(bool muted) { muted_->store(muted); }
    void onEnded(std::function<void()> handler) { cursor_->onEnded(std::move(handler)); }

private:
    bool followDisc();  // false without a disc
    void dropStream();

    std::shared_ptr<CdDrive> drive_;
    std::shared_ptr<Disc> disc_;
    std::shared_ptr<PlayCursor> cursor_ = std::make_shared<PlayCursor>();
    std::shared_ptr<audio::Stream> stream_;
    std::shared_ptr<std::atomic<bool>> muted_ = std::make_shared<std::atomic<bool>>(false);
    bool paused_ = false;
};

}  // namespace zorbel::cd
