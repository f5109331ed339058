/*
 * Implements the MidiBytes reads. Every read goes through take(), which checks the remaining bytes
 * before advancing. Input that is cut short therefore throws before any byte past the end is used.
 */
#include "platform/midi/midi_bytes.hpp"

#include "frame/error.hpp"
#include "platform/midi/midi_file.hpp"

namespace zorbel::midi {

void invalidMidi(const std::string& reason) { throw Error(kInvalidFileFormat, "Invalid file format: " + reason); }

void MidiBytes::fail(const std::string& reason) const { invalidMidi(what_ + ": " + reason); }

std::span<const uint8_t> MidiBytes::take(size_t count) {
    if (count > remaining()) fail("cut short");
    const auto part = bytes_.subspan(pos_, count);
    pos_ += count;
    return part;
}

uint8_t MidiBytes::u8() { return take(1)[0]; }

uint8_t MidiBytes::peek() {
    if (atEnd()) fail("cut short");
    return bytes_[pos_];
}

uint16_t MidiBytes::u16() {
    const auto b = take(2);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

uint32_t MidiBytes::u32() {
    const auto b = take(4);
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
           b[3];
}

// Each byte gives seven bits, high bits first, and a clear top bit ends the number. For example,
// 0x81 0x00 gives 128. Four bytes allow at most 0x0FFFFFFF.
uint32_t MidiBytes::vlq() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = u8();
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80)) return value;
    }
    fail("a variable-length number runs over four bytes");
}

}  // namespace zorbel::midi
