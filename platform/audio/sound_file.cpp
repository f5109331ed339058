/*
 * Reads a sound file through libsndfile into SoundData, chunk by chunk as 16-bit samples, and
 * mixes more than two channels down to two. The rate and channel count are checked from the header
 * before any read. The stored size is checked against kMaxSoundBytes as each chunk arrives, and
 * `problem` names the check that failed.
 */
#include "platform/audio/sound_file.hpp"

#include <sndfile.h>

namespace zorbel::audio {

namespace {

struct SoundFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFileHandle = std::unique_ptr<SNDFILE, SoundFileCloser>;

constexpr int kMaxChannels = 8;
constexpr sf_count_t kChunkFrames = 4096;

int16_t mean(const int16_t* frame, int channels, int first) {
    int sum = 0, n = 0;
    // Averages channels first, first+2 and so on: with six channels and first = 1 it takes
    // channels 1, 3 and 5. n is never 0 because this runs only for more than two channels.
    for (int c = first; c < channels; c += 2) sum += frame[c], ++n;
    return static_cast<int16_t>(sum / n);
}

// Appends the frames of a chunk, mixed down to two channels when there are more.
void append(SoundData& sound, const int16_t* chunk, sf_count_t frames, int channels) {
    if (channels <= 2) {
        // One or two channels are copied unchanged.
        sound.samples.insert(sound.samples.end(), chunk, chunk + frames * channels);
        return;
    }
    for (sf_count_t f = 0; f < frames; ++f) {
        const int16_t* frame = chunk + f * channels;
        sound.samples.push_back(mean(frame, channels, 0));
        sound.samples.push_back(mean(frame, channels, 1));
    }
}

}  // namespace

std::shared_ptr<const SoundData> readSoundFile(const std::string& path, SoundFileProblem& problem) {
    // Set before any step, so a failed open or an empty file reports NotSound.
    problem = SoundFileProblem::NotSound;
    SF_INFO info{};
    SoundFileHandle file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) return nullptr;
    if (info.samplerate < kMinSoundRate || info.samplerate > kMaxSoundRate || info.channels < 1 ||
        info.channels > kMaxChannels) {
        problem = SoundFileProblem::BadFormat;
        return nullptr;
    }
    auto sound = std::make_shared<SoundData>();
    sound->sampleRate = info.samplerate;
    // More than two channels are stored as two.
    sound->channels = info.channels > 2 ? 2 : info.channels;
    const size_t maxSamples = kMaxSoundBytes / 2;
    std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames * info.channels));
    // The header's frame count may lie: read until the data ends, within the size limit.
    for (;;) {
        const sf_count_t read = sf_readf_short(file.get(), chunk.data(), kChunkFrames);
        if (read <= 0) break;
        // The limit counts stored samples after any mixdown, not samples as they were read.
        if (sound->samples.size() + static_cast<size_t>(read) * static_cast<size_t>(sound->channels) > maxSamples) {
            problem = SoundFileProblem::TooLarge;
            return nullptr;
        }
        append(*sound, chunk.data(), read, info.channels);
    }
    // A file that opens but yields no frames keeps NotSound.
    if (sound->samples.empty()) return nullptr;
    problem = SoundFileProblem::None;
    return sound;
}

}  // namespace zorbel::audio
