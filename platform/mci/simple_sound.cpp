/*
 * Keeps at most one sound in a process-wide slot guarded by a mutex. playSimpleSound stops
 * whatever is in the slot, opens a new player, then stores it and starts it under the same lock. A
 * synchronous call then polls until the sound ends or some other call replaces it. stopSimpleSound
 * takes the player out of the slot under the lock and stops it after releasing the lock.
 */
#include "platform/mci/simple_sound.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/mci/device.hpp"
#include "platform/mci/sound_file_player.hpp"

namespace zorbel::mci {

namespace {

struct SimpleSound {
    std::mutex mutex;
    std::shared_ptr<SoundFilePlayer> current;
};

SimpleSound& simpleSound() {
    static SimpleSound sound;
    return sound;
}

// Polls every 5 ms. If the slot no longer holds this player (stopped or replaced), it returns at
// once. Only a sound that ran out by itself gets the extra kQueuedSoundTime sleep before
// returning.
void waitForEnd(const std::shared_ptr<SoundFilePlayer>& player) {
    SimpleSound& sound = simpleSound();
    while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard lock(sound.mutex);
        if (sound.current != player) return;
        if (!player->playing()) break;
    }
    std::this_thread::sleep_for(kQueuedSoundTime);
}

}  // namespace

bool playSimpleSound(const std::string& path, uint32_t flags) {
    stopSimpleSound();
    auto player = std::make_shared<SoundFilePlayer>();
    if (player->open(path) != SoundFilePlayer::OpenResult::Ok) return false;
    const bool async = (flags & kSoundAsync) != 0;
    // Looping is honoured only with kSoundAsync; a synchronous call with kSoundLoop plays once.
    const bool loop = async && (flags & kSoundLoop) != 0;
    {
        std::lock_guard lock(simpleSound().mutex);
        simpleSound().current = player;
        player->play(0, player->frames(), loop);
    }
    if (!async) waitForEnd(player);
    return true;
}

void stopSimpleSound() {
    std::shared_ptr<SoundFilePlayer> previous;
    {
        std::lock_guard lock(simpleSound().mutex);
        previous = std::move(simpleSound().current);
    }
    if (previous) previous->stop();
}

}  // namespace zorbel::mci
