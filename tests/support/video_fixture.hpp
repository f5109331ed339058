#pragma once
// Small Ogg videos (Theora picture, Vorbis sound) written by the media framework for the tests
// of the player control and the player window.

#include <string>

namespace zorbel::testing {

struct VideoClip {
    int width = 96;
    int height = 64;
    double seconds = 1.0;
    std::string pattern = "red";  // a videotestsrc pattern: "red", "blue", "green", "smpte", ...
};

// Encodes the clip at 10 frames a second with a tone beside it; false when the framework lacks
// an encoder for it (only the base plug-ins are needed).
bool writeVideo(const std::string& path, const VideoClip& clip = {});

// A pixel 0x??RRGGBB that is clearly red, green or blue.
bool isRed(unsigned pixel);
bool isBlue(unsigned pixel);

}  // namespace zorbel::testing
