#pragma once
// The state values the player control reports, numbered as the classic control numbers them
// (hosts compare the numbers): play state, ready state and open state, and the information
// types the media information answers.

#include <cstdint>

namespace zorbel::media {

enum class PlayState : int32_t {
    Stopped = 0,
    Paused = 1,
    Playing = 2,
    Waiting = 3,  // asked to play, no sound handed on yet
    ScanForward = 4,
    ScanReverse = 5,
    Closed = 6,
};

enum class ReadyState : int32_t {
    Uninitialized = 0,
    Loading = 1,
    Interactive = 3,
    Complete = 4,
};

enum class OpenState : int32_t {
    Closed = 0,
    Opening = 5,
    Open = 6,
};

// "Show" types describe the whole presentation, "clip" types the current clip; a file is one
// clip, so both answer the same.
enum class MediaInfoType : int32_t {
    ShowFilename = 0,
    ShowTitle = 1,
    ShowAuthor = 2,
    ShowCopyright = 3,
    ShowRating = 4,
    ShowDescription = 5,
    ShowLogoIcon = 6,
    ClipFilename = 7,
    ClipTitle = 8,
    ClipAuthor = 9,
    ClipCopyright = 10,
    ClipRating = 11,
    ClipDescription = 12,
    ClipLogoIcon = 13,
    ShowBannerImage = 14,
    ShowBannerMoreInfo = 15,
    ShowMoreInfo = 16,
    ClipBannerImage = 17,
    ClipBannerMoreInfo = 18,
    ClipMoreInfo = 19,
};

}  // namespace zorbel::media
