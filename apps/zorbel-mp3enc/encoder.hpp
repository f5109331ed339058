#pragma once
// Encodes a sound file (anything libsndfile reads: WAV of every sample format, AIFF, ...) into
// an MPEG-1 layer III file next to it. The MP3 keeps the source's sample rate, which must be
// one MPEG-1 has (32000, 44100 or 48000 Hz); every frame has the requested bit rate (constant
// bit rate, no VBR/Info frame, no ID3 tag). The output appears only once it is complete.

#include <stdexcept>
#include <string>
#include <string_view>

#include "apps/zorbel-mp3enc/options.hpp"

namespace zorbel::mp3enc {

struct EncodeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The output's name: the source without its extension (the text after the last "." of the
// file name, and that dot) followed by ".mp3"; a name without an extension keeps all of it.
std::string outputNameFor(std::string_view source);

// Encodes options.source and returns the output's name; raises EncodeError.
std::string encodeFile(const Options& options);

}  // namespace zorbel::mp3enc
