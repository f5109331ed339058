// Run-length compressed DIB pixels (RLE8 and RLE4), expanded with every write clipped to
// the picture: a hostile run or delta can only be cut short, never reach outside the pixels.

#include "platform/gdi/byte_reader.hpp"
#include "platform/gdi/dib_layouts.hpp"

namespace zorbel::gdi {

namespace {

// The pen of the expansion: position in storage rows (0 = bottom) and the clipped writes.
class RunWriter {
public:
    explicit RunWriter(Bitmap& bitmap) : bitmap_(bitmap) {}

    void put(uint32_t index) {
        if (x_ < bitmap_.width() && y_ < bitmap_.height())
            bitmap_.setRaw(static_cast<int32_t>(x_), static_cast<int32_t>(bitmap_.height() - 1 - y_), index);
        ++x_;
    }
    void endRow() { x_ = 0, ++y_; }
    void move(uint8_t dx, uint8_t dy) { x_ += dx, y_ += dy; }
    bool pastPicture() const { return y_ >= bitmap_.height(); }

private:
    Bitmap& bitmap_;
    int64_t x_ = 0;  // wide enough that no run of a file can overflow it
    int64_t y_ = 0;
};

// `count` pixels of a run: one index for 8 bits, two alternating ones for 4 bits.
void putRun(RunWriter& pen, uint8_t count, uint8_t value, bool fourBits) {
    for (uint8_t i = 0; i < count; ++i) pen.put(fourBits ? ((i & 1) ? value & 0xF : value >> 4) : value);
}

// `count` literal pixels; the literal bytes are padded to a 16-bit boundary.
bool putLiterals(RunWriter& pen, ByteReader& in, uint8_t count, bool fourBits) {
    const size_t bytes = fourBits ? (count + 1u) / 2 : count;
    uint8_t packed = 0;
    for (uint8_t i = 0; i < count; ++i) {
        if (!fourBits) {
            pen.put(in.u8());
            continue;
        }
        if ((i & 1) == 0) packed = in.u8();
        pen.put((i & 1) ? packed & 0xF : packed >> 4);
    }
    if (bytes & 1) in.u8();
    return !in.failed();
}

}  // namespace

void expandRunLengths(std::span<const uint8_t> data, bool fourBits, Bitmap& bitmap) {
    ByteReader in(data);
    RunWriter pen(bitmap);
    while (!pen.pastPicture()) {
        const uint8_t count = in.u8();
        const uint8_t value = in.u8();
        if (in.failed()) return;  // data ends early: the rest stays index 0
        if (count > 0) {
            putRun(pen, count, value, fourBits);
            continue;
        }
        switch (value) {
            case 0: pen.endRow(); break;
            case 1: return;  // end of the picture
            case 2: {
                const uint8_t dx = in.u8(), dy = in.u8();
                if (in.failed()) return;
                pen.move(dx, dy);
                break;
            }
            default:
                if (!putLiterals(pen, in, value, fourBits)) return;
        }
    }
}

}  // namespace zorbel::gdi
