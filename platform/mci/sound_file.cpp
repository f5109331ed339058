/*
 * Wraps a libsndfile handle. open reads the header into SF_INFO and keeps only mono or stereo
 * files at 1 to 384000 Hz. read and seek pass straight through to sf_readf_short and sf_seek.
 */
#include "platform/mci/sound_file.hpp"

namespace zorbel::mci {

std::unique_ptr<SoundFile> SoundFile::open(const std::string& path) {
    SF_INFO info{};
    SNDFILE* handle = sf_open(path.c_str(), SFM_READ, &info);
    if (!handle) return nullptr;
    // The handle is owned before the layout check, so a rejected file is still closed by the
    // destructor.
    std::unique_ptr<SoundFile> file(new SoundFile(handle, info));
    const bool playable = info.channels >= 1 && info.channels <= 2 && info.samplerate >= 1 &&
                          info.samplerate <= 384000 && info.frames >= 0;
    return playable ? std::move(file) : nullptr;
}

SoundFile::~SoundFile() { sf_close(handle_); }

size_t SoundFile::read(int16_t* samples, size_t count) {
    const sf_count_t got = sf_readf_short(handle_, samples, static_cast<sf_count_t>(count));
    // A negative count from libsndfile becomes 0 frames.
    return got > 0 ? static_cast<size_t>(got) : 0;
}

bool SoundFile::seek(int64_t frame) { return sf_seek(handle_, frame, SEEK_SET) >= 0; }

}  // namespace zorbel::mci
