#pragma once
// A sine tone encoded as MP3 frames with LAME: mono, 44.1 kHz, 64 kbit/s, no ID3 or VBR tag.
// The demo songs are made this way, and so are the files of the tag benchmark.

#include <vector>

namespace zorbel::demo {

// Raises std::runtime_error when the encoder fails.
std::vector<unsigned char> encodeToneMp3(double frequency, double seconds);

}  // namespace zorbel::demo
