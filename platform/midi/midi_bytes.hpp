#pragma once
// Bounds-checked big-endian reads over a byte span, as MIDI files store their numbers. A read
// past the end raises the invalid-file-format error with the `what` text of the reader, so the
// message says which part of the file was cut short.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zorbel::midi {

class MidiBytes {
public:
    MidiBytes(std::span<const uint8_t> bytes, std::string what) : bytes_(bytes), what_(std::move(what)) {}

    uint8_t u8();
    uint8_t peek();  // the next byte without taking it
    uint16_t u16();
    uint32_t u32();
    // A variable-length quantity: at most four bytes of seven bits each.
    uint32_t vlq();
    std::span<const uint8_t> take(size_t count);
    void skip(size_t count) { take(count); }

    bool atEnd() const { return pos_ >= bytes_.size(); }
    size_t remaining() const { return bytes_.size() - pos_; }

    [[noreturn]] void fail(const std::string& reason) const;

private:
    std::span<const uint8_t> bytes_;
    std::string what_;
    size_t pos_ = 0;
};

// Raises the invalid-file-format error with this reason.
[[noreturn]] void invalidMidi(const std::string& reason);

}  // namespace zorbel::midi
