#include <algorithm>
#include <cmath>
#include <cstring>

#include "apps/zorbel-make-demo/demo_songs.hpp"

namespace zorbel::demo {

namespace {

// The ProTracker layout: a 1084-byte header (title, 31 sample records, the order list, the
// "M.K." tag), 64-row patterns of four 4-byte cells, then the sample data.
constexpr size_t kHeaderBytes = 1084;
constexpr int kChannels = 4;
constexpr int kRows = 64;
constexpr size_t kPatternBytes = kRows * kChannels * 4;
constexpr int kPlayedRows = 32;   // a pattern break on the last one
constexpr int kSineBytes = 32;    // one cycle, looped
constexpr uint8_t kSpeed = 3;     // ticks per row: 60 ms a row at the default tempo

// Amiga periods of the notes used (octave 2 and the C above).
enum Period : uint16_t { C2 = 428, D2 = 381, E2 = 339, F2 = 320, G2 = 285, A2 = 254, B2 = 226, C3 = 214, None = 0 };

struct Cell {
    uint8_t sample = 0;
    uint16_t period = None;
    uint8_t effect = 0;
    uint8_t parameter = 0;
};

void putWord(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value >> 8);
    out[at + 1] = static_cast<uint8_t>(value);
}

void putCell(std::vector<uint8_t>& out, int row, int channel, const Cell& c) {
    const size_t at = kHeaderBytes + (static_cast<size_t>(row) * kChannels + static_cast<size_t>(channel)) * 4;
    out[at] = static_cast<uint8_t>((c.sample & 0xF0) | (c.period >> 8));
    out[at + 1] = static_cast<uint8_t>(c.period);
    out[at + 2] = static_cast<uint8_t>((c.sample << 4) | c.effect);
    out[at + 3] = c.parameter;
}

// Sample 1: a sine cycle, looped, at full volume.
void putSample(std::vector<uint8_t>& out) {
    const std::string name = "sine";
    std::memcpy(out.data() + 20, name.data(), name.size());
    putWord(out, 20 + 22, kSineBytes / 2);  // length in words
    out[20 + 25] = 64;                      // volume
    putWord(out, 20 + 28, kSineBytes / 2);  // loop length in words
    for (size_t s = 1; s < 31; ++s) putWord(out, 20 + 30 * s + 28, 1);  // the empty samples loop nothing
    uint8_t* data = out.data() + kHeaderBytes + kPatternBytes;
    for (int i = 0; i < kSineBytes; ++i)
        data[i] = static_cast<uint8_t>(static_cast<int8_t>(std::lrint(100 * std::sin(2 * M_PI * i / kSineBytes))));
}

void putNotes(std::vector<uint8_t>& out) {
    const Period melody[16] = {C3, G2, E2, G2, A2, F2, D2, F2, G2, E2, C2, E2, B2, G2, D2, C3};
    const Period bass[4] = {C2, F2, C2, G2};
    for (int i = 0; i < 16; ++i) putCell(out, 2 * i, 0, Cell{1, melody[i], 0, 0});
    for (int i = 0; i < 4; ++i) putCell(out, 8 * i, 1, Cell{1, bass[i], 0xC, 24});  // quieter: volume 24
    putCell(out, 0, 3, Cell{0, None, 0xF, kSpeed});
    putCell(out, kPlayedRows - 1, 3, Cell{0, None, 0xD, 0});
}

}  // namespace

std::vector<uint8_t> makeTuneModule(const std::string& title) {
    std::vector<uint8_t> out(kHeaderBytes + kPatternBytes + kSineBytes, 0);
    std::memcpy(out.data(), title.data(), std::min<size_t>(title.size(), 20));
    putSample(out);
    out[950] = 1;    // one order
    out[951] = 127;  // the customary restart byte
    out[952] = 0;    // pattern 0
    std::memcpy(out.data() + 1080, "M.K.", 4);
    putNotes(out);
    return out;
}

}  // namespace zorbel::demo
