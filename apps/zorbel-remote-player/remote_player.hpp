#pragma once
// The player behind the stand-in's windows: a playlist with a current entry, played through
// the media player control (and so through this process's audio engine). Answers the query
// messages and carries out the menu commands of the outside player it stands in for.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/media_player.hpp"

namespace zorbel::remote_player {

// Query numbers (the last parameter of WM_USER).
enum Query : intptr_t {
    kClearPlaylist = 101,
    kPlayState = 104,
    kPositionOrLength = 105,
    kSeek = 106,
    kSetVolume = 122,
    kPlaylistLength = 124,
    kPlaylistPosition = 125,
    kTrackInfo = 126,
};

// Menu commands (the third parameter of WM_COMMAND).
enum Command : intptr_t {
    kPreferences = 40012,
    kOpenFileDialog = 40029,
    kAboutDialog = 40041,
    kPreviousTrack = 40044,
    kContextMenu = 40043,
    kPlay = 40045,
    kPause = 40046,
    kStop = 40047,
    kNextTrack = 40048,
    kForward = 40060,
    kRewind = 40061,
    kTagEditor = 40188,
    kJumpToTimeDialog = 40193,
    kJumpToFileDialog = 40194,
};

inline constexpr int kSeekStepMs = 5000;  // forward and rewind move this far

class RemotePlayer {
public:
    RemotePlayer();

    intptr_t query(intptr_t request, intptr_t argument);
    void command(intptr_t number);

    // With a list (lower case, without dots), only files of these types join the playlist, as
    // the outside player's configured file types say; an empty list accepts every file.
    void setFileTypes(std::vector<std::string> extensions) { fileTypes_ = std::move(extensions); }
    void add(const std::vector<std::string>& files);
    // Replaces the playlist with the files and plays the first.
    void open(const std::vector<std::string>& files);
    void stopAndClose();

private:
    enum class State { Stopped, Playing, Paused };

    void play();
    void pause();
    void stop();
    void clear();
    void seekTo(int64_t milliseconds);
    void step(int delta);
    void trackEnded();
    bool loadCurrent();
    int32_t answerPlayState() const;
    int32_t lengthSeconds();
    int32_t bitRate() const;

    bool accepts(const std::string& file) const;

    media::MediaPlayer player_;
    std::vector<std::string> fileTypes_;
    std::vector<std::string> playlist_;
    size_t current_ = 0;
    bool loaded_ = false;  // player_ holds playlist_[current_]
    State state_ = State::Stopped;
    int volume_ = 255;
};

}  // namespace zorbel::remote_player
