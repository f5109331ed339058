// Wave files of arbitrary bytes: the fixed-place header reader, and the sound file reader the
// wave device and the simple sound player play from, reading a capped stretch of frames and
// seeking about.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/mci/sound_file.hpp"
#include "platform/mci/wave_header.hpp"

namespace {

// The bytes as a file the sound file reader can open by name.
std::string asFile(const uint8_t* data, size_t size, int& fd) {
    fd = memfd_create("wave", 0);
    if (fd < 0) return "";
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zorbel::mci::WaveHeader header = zorbel::mci::waveHeaderFrom(std::span<const uint8_t>(data, size));
    (void)zorbel::mci::isRiffWave(header);

    int fd = -1;
    const std::string path = asFile(data, size, fd);
    if (path.empty()) return 0;
    if (auto file = zorbel::mci::SoundFile::open(path)) {
        std::vector<int16_t> samples(2 * 1024);
        for (int block = 0; block < 8; ++block)
            if (file->read(samples.data(), 1024) < 1024) break;
        file->seek(file->frames() / 2);
        file->read(samples.data(), 1024);
    }
    close(fd);
    return 0;
}
