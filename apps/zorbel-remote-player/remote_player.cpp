/*
 * Keeps a playlist, the index of the current entry, a Stopped, Playing or Paused state and a
 * 0..255 volume, and drives a media player control with them. query answers numbered requests from
 * clients, command carries out transport commands, and open and add fill the playlist. An entry is
 * opened lazily by loadCurrent and marked by loaded_. stopAndClose unloads it, and every move to
 * another entry calls stopAndClose first so the next play opens the new one. End-of-stream events
 * from the control advance through trackEnded.
 */
#include "remote_player.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/audio/engine.hpp"
#include "platform/system/paths.hpp"

namespace zorbel::remote_player {

namespace {

// -10000 hundredths is -100 dB, used both for silence and as the lowest value sent.
constexpr int32_t kSilentVolume = -10000;  // hundredths of a decibel

// 0..255 as the outside player counts volume, onto the control's decibel scale.
int32_t volumeToHundredthsDb(int level) {
    if (level <= 0) return kSilentVolume;
    // Example: 255 gives 0 dB, so 0; 128 gives about -5.99 dB, so -599; 1 gives about -48.13 dB,
    // so -4813.
    double db = 20.0 * std::log10(level / 255.0);
    return std::max(kSilentVolume, static_cast<int32_t>(std::lround(db * 100.0)));
}

}  // namespace

RemotePlayer::RemotePlayer() {
    media::PlayerEvents events;
    events.endOfStream = [this] { trackEnded(); };
    events.error = [this](const media::PlayerError& error) {
        std::fprintf(stderr, "zorbel-remote-player: %s\n", error.text.c_str());
        // An error only marks the state stopped; loaded_ is left as it was.
        state_ = State::Stopped;
    };
    player_.setEvents(std::move(events));
}

intptr_t RemotePlayer::query(intptr_t request, intptr_t argument) {
    switch (request) {
        case kClearPlaylist: clear(); return 0;
        case kPlayState: return answerPlayState();
        case kPositionOrLength:
            if (argument == 1) return lengthSeconds();
            // The control reports seconds; the answer is milliseconds, for example 12.3456 s gives
            // 12346, and 0 while stopped.
            return state_ == State::Stopped ? 0 : static_cast<intptr_t>(std::llround(player_.position() * 1000.0));
        case kSeek:
            if (state_ == State::Stopped) return -1;
            seekTo(argument);
            return 0;
        case kSetVolume:
            if (argument == -666) return volume_;  // asks for the current volume
            // Out-of-range levels are clamped, 300 to 255 and -5 to 0; the level is kept even with
            // nothing loaded, and loadCurrent applies it on the next open.
            volume_ = static_cast<int>(std::clamp<intptr_t>(argument, 0, 255));
            player_.setVolume(volumeToHundredthsDb(volume_));
            return 1;
        case kPlaylistLength: return static_cast<intptr_t>(playlist_.size());
        case kPlaylistPosition: return static_cast<intptr_t>(current_);
        case kTrackInfo:
            if (!loaded_) return 0;
            // Argument 0 asks for the mixing rate in whole kHz (44100 gives 44); any other
            // argument asks for the bit rate.
            return argument == 0 ? audio::Engine::instance().mixingRate() / 1000 : bitRate();
        default: return 0;
    }
}

void RemotePlayer::command(intptr_t number) {
    switch (number) {
        case kPlay: play(); break;
        case kPause: pause(); break;
        case kStop: stop(); break;
        case kNextTrack: step(1); break;
        case kPreviousTrack: step(-1); break;
        // Seeking back past the start is clamped to 0 in seekTo; with nothing playing both do
        // nothing.
        case kForward: seekTo(std::llround(player_.position() * 1000.0) + kSeekStepMs); break;
        case kRewind: seekTo(std::llround(player_.position() * 1000.0) - kSeekStepMs); break;
        default: break;  // the dialogs and menus: nothing to show here
    }
}

void RemotePlayer::add(const std::vector<std::string>& files) {
    for (const auto& file : files) {
        // Rejected names are reported and skipped, so the playlist may grow by fewer entries than
        // were given.
        if (accepts(file)) {
            playlist_.push_back(file);
        } else {
            std::fprintf(stderr, "zorbel-remote-player: not a configured file type, not added: %s\n", file.c_str());
        }
    }
}

bool RemotePlayer::accepts(const std::string& file) const {
    // An empty type list accepts every file; the extension is lower-cased because splitFileTypes
    // lower-cases the configured list too.
    if (fileTypes_.empty()) return true;
    std::string extension = system::fileExtension(file);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(fileTypes_.begin(), fileTypes_.end(), extension) != fileTypes_.end();
}

void RemotePlayer::open(const std::vector<std::string>& files) {
    // clear resets current_ to 0, so play starts the first accepted file.
    clear();
    add(files);
    if (!playlist_.empty()) play();
}

void RemotePlayer::stopAndClose() {
    player_.close();
    loaded_ = false;
    state_ = State::Stopped;
}

void RemotePlayer::play() {
    // A paused entry resumes where it was; otherwise the current entry is loaded if needed, and an
    // entry already playing restarts from 0.
    if (state_ == State::Paused) {
        player_.play();
        state_ = State::Playing;
        return;
    }
    if (!loadCurrent()) return;
    if (state_ == State::Playing) player_.setPosition(0);
    player_.play();
    state_ = State::Playing;
}

void RemotePlayer::pause() {
    // Toggles between playing and paused; when stopped it does nothing.
    if (state_ == State::Playing) {
        player_.pause();
        state_ = State::Paused;
    } else if (state_ == State::Paused) {
        player_.play();
        state_ = State::Playing;
    }
}

void RemotePlayer::stop() {
    // The entry stays loaded, so a later play or length query need not reopen it.
    if (loaded_) player_.stop();
    state_ = State::Stopped;
}

void RemotePlayer::clear() {
    stopAndClose();
    playlist_.clear();
    current_ = 0;
}

void RemotePlayer::seekTo(int64_t milliseconds) {
    if (state_ == State::Stopped || !loaded_) return;
    player_.setPosition(static_cast<double>(std::max<int64_t>(milliseconds, 0)) / 1000.0);
}

void RemotePlayer::step(int delta) {
    if (playlist_.empty()) return;
    const auto last = static_cast<int64_t>(playlist_.size()) - 1;
    // Clamping keeps the index within the playlist: with 3 entries and current_ 2, a step of +1
    // gives 2 and returns without change.
    const auto next = std::clamp<int64_t>(static_cast<int64_t>(current_) + delta, 0, last);
    if (static_cast<size_t>(next) == current_) return;
    // Read before stopAndClose, which sets the state to Stopped.
    const bool wasPlaying = state_ == State::Playing;
    stopAndClose();
    current_ = static_cast<size_t>(next);
    if (wasPlaying) play();
}

// At the end of an entry the next one plays; after the last the player stops on it.
void RemotePlayer::trackEnded() {
    // Written as current_ + 1 < size so an empty playlist simply fails the test.
    if (current_ + 1 < playlist_.size()) {
        stopAndClose();
        ++current_;
        play();
        return;
    }
    // After the last entry it stays loaded and current_ stays on it.
    stop();
}

bool RemotePlayer::loadCurrent() {
    if (loaded_) return true;
    if (current_ >= playlist_.size()) return false;
    // On failure loaded_ stays false, so play returns without changing the state.
    if (!player_.open(playlist_[current_])) {
        std::fprintf(stderr, "zorbel-remote-player: cannot play entry %zu: %s\n", current_ + 1,
                     player_.lastError().text.c_str());
        return false;
    }
    // A freshly opened entry gets the stored volume, since each open starts the control anew.
    player_.setVolume(volumeToHundredthsDb(volume_));
    loaded_ = true;
    return true;
}

int32_t RemotePlayer::answerPlayState() const {
    switch (state_) {
        // The numbers the remote-control clients expect: 1 playing, 3 paused, 0 stopped.
        case State::Playing: return 1;
        case State::Paused: return 3;
        case State::Stopped: return 0;
    }
    return 0;
}

// Whole seconds of the current entry (loaded for the question when stopped); -1 while there
// is none.
int32_t RemotePlayer::lengthSeconds() {
    // Asking while stopped loads the current entry, leaving loaded_ true.
    if (!loadCurrent()) return -1;
    // Seconds are rounded, so 185.6 s gives 186.
    return static_cast<int32_t>(std::lround(player_.length()));
}

// The average bit rate in kbit/s, from the file's size and the length.
int32_t RemotePlayer::bitRate() const {
    struct stat info {};
    const double seconds = player_.length();
    // query calls this only while loaded_ is true, which loadCurrent sets only for an existing
    // entry. An unknown length or a failed stat gives 0.
    if (seconds <= 0 || ::stat(playlist_[current_].c_str(), &info) != 0) return 0;
    // Example: a 4,000,000-byte file lasting 200 s gives 4,000,000 × 8 / 200 / 1000 = 160 kbit/s.
    return static_cast<int32_t>(std::lround(static_cast<double>(info.st_size) * 8.0 / seconds / 1000.0));
}

}  // namespace zorbel::remote_player
