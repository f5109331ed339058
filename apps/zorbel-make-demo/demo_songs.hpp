#pragma once
// The demo's non-MP3 songs, made in code: a chime as a 16-bit 44.1 kHz stereo WAV file and a
// short four-channel ProTracker module (a melody over a bass line).

#include <cstdint>
#include <string>
#include <vector>

namespace zorbel::demo {

// Writes the chime; raises std::runtime_error when the file cannot be written.
void writeChimeWav(const std::string& path, double seconds);

// The module's bytes, its song title at most 20 bytes.
std::vector<uint8_t> makeTuneModule(const std::string& title);

}  // namespace zorbel::demo
