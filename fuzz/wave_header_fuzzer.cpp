// Wave files of arbitrary bytes: the fixed-place header reader, and the sound file reader the
// wave device and the simple sound player play from, reading a capped stretch of frames and
// seeking about.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/memory_file.hpp"
#include "platform/mci/sound_file.hpp"
#include "platform/mci/wave_header.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zorbel::mci::WaveHeader header = zorbel::mci::waveHeaderFrom(std::span<const uint8_t>(data, size));
    (void)zorbel::mci::isRiffWave(header);

    const zorbel::fuzz::MemoryFile input("wave", data, size);
    if (input.path().empty()) return 0;
    if (auto file = zorbel::mci::SoundFile::open(input.path())) {
        std::vector<int16_t> samples(2 * 1024);
        for (int block = 0; block < 8; ++block)
            if (file->read(samples.data(), 1024) < 1024) break;
        file->seek(file->frames() / 2);
        file->read(samples.data(), 1024);
    }
    return 0;
}
