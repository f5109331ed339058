#pragma once
// MP3 files as encoders write them, for tests and benchmarks: a sine tone encoded with LAME
// (constant 64 kbit/s mono frames, no encoder tag), optionally followed by an ID3v1 tag.

#include <filesystem>
#include <string>
#include <vector>

namespace zorbel::testing {

// The demo songs' encoding (apps/zorbel-make-demo/tone_mp3.hpp).
std::vector<unsigned char> encodeTone(double frequency, double seconds);

// Writes count files "<folder>/<artist>/<title>.mp3" of the same encoded tone, each with an
// ID3v1 tag of its own (title "Song <i>", artist "Artist <i % 50>"), and returns their paths.
std::vector<std::string> writeTaggedSongs(const std::filesystem::path& folder, int count, double seconds = 0.2);

}  // namespace zorbel::testing
