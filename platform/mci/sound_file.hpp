#pragma once
// A sound file opened for reading through libsndfile, as 16-bit interleaved frames.

#include <cstdint>
#include <memory>
#include <string>

#include <sndfile.h>

namespace zorbel::mci {

class SoundFile {
public:
    // Null when the file cannot be read as sound or has no frames' layout we play (0 or more
    // than two channels, a rate outside 1 .. 384000 Hz).
    static std::unique_ptr<SoundFile> open(const std::string& path);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    int channels() const { return info_.channels; }
    int sampleRate() const { return info_.samplerate; }
    int64_t frames() const { return info_.frames; }

    // Reads up to `count` frames; fewer at the end of the file or on a read error.
    size_t read(int16_t* samples, size_t count);
    bool seek(int64_t frame);

private:
    SoundFile(SNDFILE* handle, SF_INFO info) : handle_(handle), info_(info) {}
    SNDFILE* handle_;
    SF_INFO info_;
};

}  // namespace zorbel::mci
