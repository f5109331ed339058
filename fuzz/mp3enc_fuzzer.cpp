// The MP3 encoder program's reading and encoding of hostile sound files. The first byte picks
// the bit rate and mono switch; the rest is the source file, held in an in-memory file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/zorbel-mp3enc/encoder.hpp"
#include "fuzz/memory_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int kBitRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    if (size < 1) return 0;
    zorbel::mp3enc::Options options;
    options.bitRate = kBitRates[(data[0] & 0x7F) % 14];
    options.mono = (data[0] & 0x80) != 0;
    const zorbel::fuzz::MemoryFile source("source", data + 1, size - 1);
    if (source.path().empty()) return 0;
    options.source = source.path();
    try {
        zorbel::mp3enc::encodeToMp3(options);
    } catch (const zorbel::mp3enc::EncodeError&) {
    }
    return 0;
}
