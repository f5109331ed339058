// The MP3 encoder program's reading and encoding of hostile sound files. The first byte picks
// the bit rate and mono switch; the rest is the source file, held in an in-memory file.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/zorbel-mp3enc/encoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int kBitRates[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    if (size < 1) return 0;
    zorbel::mp3enc::Options options;
    options.bitRate = kBitRates[(data[0] & 0x7F) % 14];
    options.mono = (data[0] & 0x80) != 0;
    int fd = memfd_create("source", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (write(fd, data + 1, size - 1) == static_cast<ssize_t>(size - 1)) {
        options.source = "/proc/self/fd/" + std::to_string(fd);
        try {
            zorbel::mp3enc::encodeToMp3(options);
        } catch (const zorbel::mp3enc::EncodeError&) {
        }
    }
    close(fd);
    return 0;
}
