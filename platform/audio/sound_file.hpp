#pragma once
// Sound files read whole into 16-bit PCM for the engine's buffers: WAV and every other format
// libsndfile reads (AIFF, AU, FLAC, Ogg Vorbis, ...). More than two channels are mixed down to
// two (even channels left, odd channels right).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zorbel::audio {

struct SoundData {
    int sampleRate = 0;
    int channels = 0;              // 1 or 2
    std::vector<int16_t> samples;  // interleaved
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
};

enum class SoundFileProblem {
    None,
    NotSound,    // missing, unreadable, not a sound format, or no frames
    BadFormat,   // a sample rate outside 100..200000 Hz or a channel count outside 1..8
    TooLarge,    // more than kMaxSoundBytes of 16-bit samples
};

// The largest buffer a sound file may fill, in bytes of 16-bit samples (the classic limit).
inline constexpr size_t kMaxSoundBytes = 0x0FFFFFFF;
inline constexpr int kMinSoundRate = 100;
inline constexpr int kMaxSoundRate = 200000;

// The file's sound, or null with the problem set.
std::shared_ptr<const SoundData> readSoundFile(const std::string& path, SoundFileProblem& problem);

}  // namespace zorbel::audio
