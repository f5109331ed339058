#pragma once
// A disc that can be played: its table of contents and the samples of its sectors. An image
// disc (disc_image.hpp) reads a bin file; a device disc (device_disc.hpp) a drive through the
// CD library. Reads may come from the audio engine's thread while the host thread asks for
// the table of contents: both are safe at the same time.

#include <cstdint>

#include "platform/cd/toc.hpp"

namespace zorbel::cd {

class Disc {
public:
    virtual ~Disc() = default;
    virtual const Toc& toc() const = 0;
    // Reads `count` sectors from `address` as interleaved 16-bit stereo samples (588 frames a
    // sector) into `samples`. Sectors of the lead-in, of pregaps and of data tracks read as
    // silence. False when a sector cannot be read or lies past the lead-out.
    virtual bool readSectors(uint32_t address, uint32_t count, int16_t* samples) = 0;
};

}  // namespace zorbel::cd
