#pragma once
// JpegReader: a JPEG file in memory read the way picture viewers read it. Damage the decoder
// only warns about (stray bytes before a marker, a short or broken application segment,
// corrupt entropy data it can resynchronise) still gives a picture; only a file whose header
// cannot be read, or whose image data ends before the last row, is refused. Grey, YCbCr and
// RGB files come out as blue-green-red pixels, CMYK and YCCK files are converted from their
// inks (stored inverted when the file carries the marker print software writes).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace zorbel::gdi {

class JpegReader {
public:
    // The bytes must outlive the reader. Leading bytes before the start-of-image marker are
    // skipped (up to a small limit), as some writers put junk there.
    explicit JpegReader(std::span<const uint8_t> bytes);
    ~JpegReader();
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // Reads the header; false when the bytes are not a JPEG image the decoder understands.
    bool readHeader();
    int32_t width() const;
    int32_t height() const;

    // Decodes the whole image as 24-bit blue-green-red pixels after a successful readHeader:
    // the picture's top row goes to topRow, each following row rowStep bytes further (negative
    // for bottom-up storage). False when the image data cannot be decoded; rows written
    // before the failure keep what was decoded. Call at most once.
    bool readBgr(uint8_t* topRow, std::ptrdiff_t rowStep);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace zorbel::gdi
