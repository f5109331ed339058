#pragma once
// The encoder's command line: switches first, the source file last.
//   -<bitrate>  the MP3 bit rate in kbit/s (an MPEG-1 layer III rate: 32 ... 320)
//   -MONO       a mono MP3, stereo sources mixed down
//   -QUIT       accepted for compatibility; the program never waits for a key anyway
// Switches are matched without letter case. The last argument is always the source, whatever
// it looks like, so a file whose name starts with "-" is read as a file and not as a switch.

#include <string>
#include <variant>
#include <vector>

namespace zorbel::mp3enc {

inline constexpr int kDefaultBitRate = 128;

struct Options {
    int bitRate = kDefaultBitRate;
    bool mono = false;
    std::string source;
};

struct UsageError {
    std::string message;
};

std::variant<Options, UsageError> parseOptions(const std::vector<std::string>& arguments);

bool isMpeg1Layer3BitRate(int kbits);

}  // namespace zorbel::mp3enc
