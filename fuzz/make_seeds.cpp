// Writes a seed corpus of valid files for every fuzz target, one folder per target below the
// folder given on the command line: the fuzzers start from real structure instead of having
// to discover each format's magic numbers and headers byte by byte.
// Usage: make_fuzz_seeds <output folder>


#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/mixer_layout_example.hpp"
#include "tests/support/module_fixture.hpp"
#include "tests/support/picture_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using zorbel::testing::BmpSpec;
using zorbel::testing::Bytes;

class Corpus {
public:
    Corpus(const fs::path& root, const std::string& target) : folder_(root / target) { fs::create_directories(folder_); }
    void add(const std::string& name, const Bytes& bytes) {
        std::ofstream out(folder_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ++count_;
    }
    void add(const std::string& name, const std::string& text) { add(name, Bytes(text.begin(), text.end())); }
    int count() const { return count_; }
    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
    int count_ = 0;
};

Bytes gifFile() {
    const char data[] =
        "GIF89a\x02\x00\x02\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00\x21\xf9\x04\x01\x00\x00\x00\x00"
        "\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x44\x34\x05\x00\x3b";
    return Bytes(data, data + sizeof data - 1);
}

Bytes pngRgba(int w, int h) {
    Bytes pixels(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37);
    return zorbel::testing::pngRgba(w, h, pixels);
}

// An icon file whose one image is `image` (a DIB of twice the height, or a PNG).
Bytes icoFile(const Bytes& image, uint8_t side, uint16_t bits) {
    Bytes b;
    zorbel::testing::put16(b, 0), zorbel::testing::put16(b, 1), zorbel::testing::put16(b, 1);
    b.insert(b.end(), {side, side, 0, 0});
    zorbel::testing::put16(b, 1), zorbel::testing::put16(b, bits);
    zorbel::testing::put32(b, static_cast<uint32_t>(image.size())), zorbel::testing::put32(b, 22);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// The information header and rows of a BMP file without its file header, as icons store them.
Bytes dibOf(const Bytes& bmp) { return Bytes(bmp.begin() + 14, bmp.end()); }

Bytes ramp(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

void pictureSeeds(Corpus& c) {
    using zorbel::testing::bmpFile;
    const std::vector<uint32_t> sixteen = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                           0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF,
                                           0x00FFFF, 0xFFFFFF};
    c.add("24bit.bmp", bmpFile({40, 4, 3, 24, 0, {}, {}, ramp(36)}));
    c.add("top_down_24bit.bmp", bmpFile({40, 4, -3, 24, 0, {}, {}, ramp(36)}));
    c.add("32bit.bmp", bmpFile({40, 3, 2, 32, 0, {}, {}, ramp(24)}));
    c.add("8bit.bmp", bmpFile({40, 5, 2, 8, 0, {}, sixteen, ramp(16)}));
    c.add("4bit.bmp", bmpFile({40, 7, 2, 4, 0, {}, sixteen, ramp(8)}));
    c.add("1bit.bmp", bmpFile({40, 9, 2, 1, 0, {}, {0, 0xFFFFFF}, ramp(8)}));
    c.add("16bit_555.bmp", bmpFile({40, 3, 2, 16, 0, {}, {}, ramp(16)}));
    c.add("16bit_565.bmp", bmpFile({40, 3, 2, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, {}, ramp(16)}));
    c.add("v3_32bit_alpha.bmp",
          bmpFile({56, 2, 2, 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, {}, ramp(16)}));
    c.add("v4_32bit_10_11_11.bmp", bmpFile({108, 2, 2, 32, 3, {0xFFC00000, 0x003FF800, 0x000007FF, 0}, {}, ramp(16)}));
    c.add("v5_16bit_4444.bmp", bmpFile({124, 2, 2, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, {}, ramp(8)}));
    c.add("alphabitfields.bmp", bmpFile({40, 2, 2, 32, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}, ramp(16)}));
    c.add("rle8.bmp", bmpFile({40, 6, 3, 8, 1, {}, sixteen,
                               {4, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 1, 1, 3, 9, 0, 0, 6, 5, 0, 1}}));
    c.add("rle4.bmp", bmpFile({40, 6, 2, 4, 2, {}, sixteen, {6, 0x1F, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1}}));
    c.add("image.gif", gifFile());
    c.add("rgba.png", pngRgba(5, 4));
    c.add("16bit.png", zorbel::testing::png16OfColor(3, 3, 0x8080, 0x1234, 0xFEDC, false));
    c.add("16bit_gamma.png", zorbel::testing::png16OfColor(3, 3, 0x8080, 0x1234, 0xFEDC, true));
    Bytes iconRows = ramp(4 * 4 * 4);
    Bytes iconMask(4 * 4, 0);
    iconRows.insert(iconRows.end(), iconMask.begin(), iconMask.end());
    c.add("dib.ico", icoFile(dibOf(bmpFile({40, 4, 8, 32, 0, {}, {}, iconRows})), 4, 32));
    c.add("png.ico", icoFile(pngRgba(4, 4), 4, 32));
    const Bytes jpeg = zorbel::testing::jpegOfColor(16, 16, 200, 120, 40);
    c.add("baseline.jpg", jpeg);
    c.add("progressive.jpg", zorbel::testing::jpegOfColor(24, 8, 20, 220, 90, true));
    c.add("grey.jpg", zorbel::testing::greyJpeg(9, 9));
    for (auto damage : zorbel::testing::kAllJpegDamage)
        c.add("damaged_" + std::to_string(static_cast<int>(damage)) + ".jpg", zorbel::testing::damagedJpeg(jpeg, damage));
    for (auto kind : zorbel::testing::kAllInkJpegs)
        c.add("ink_" + std::to_string(static_cast<int>(kind)) + ".jpg", zorbel::testing::inkJpeg(8, 8, {10, 200, 30, 40}, kind));
}

void paletteSeeds(Corpus& c) {
    c.add("plain.pal", "255 0 0\r\n0 255 0\r\n0 0 255");
    c.add("jasc.pal", "JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n4 5 6\r\n250 128 0\r\n");
    c.add("fractions.pal", "0.5 1.5 2.5\r\n10 20 30\r\n");
}

void playlistSeeds(Corpus& c) {
    c.add("songs.m3u", "# comment\r\nmusic/a.mp3\r\n/abs/b.mp3\r\n  spaced.mp3  \r\n");
    c.add("dynamic.m3u", "!cmd_dynentr:/m/*.mp3+\r\n!cmd_dynentr:/n/*.mod\r\nsong.mp3\r\n");
    c.add("line_ends.m3u", "a\rb\nc\r\n\r\nlast");
}

// ID3v1 fields (title, artist, album, year, comment with a track number, genre) then frames.
Bytes tagAndFrames(const Bytes& frameHeader, size_t frameBytes, int frames) {
    std::string fields;
    for (const char* text : {"Seed Title", "Seed Artist", "Seed Album"}) fields += std::string(text).append(30 - std::strlen(text), '\0');
    fields += "1999";
    fields += std::string("A comment").append(28 - 9, '\0') + std::string("\0\x07", 2);
    fields += '\x11';
    Bytes b(fields.begin(), fields.end());
    for (int f = 0; f < frames; ++f) {
        b.insert(b.end(), frameHeader.begin(), frameHeader.end());
        b.resize(b.size() + frameBytes - frameHeader.size(), 0x55);
    }
    return b;
}

void tagSeeds(Corpus& c) {
    c.add("mpeg1_layer3_128k.bin", tagAndFrames({0xFF, 0xFB, 0x90, 0x64}, 417, 6));
    c.add("mpeg2_layer3_64k.bin", tagAndFrames({0xFF, 0xF3, 0x80, 0xC4}, 288, 6));
    c.add("mpeg1_layer2_padded.bin", tagAndFrames({0xFF, 0xFD, 0x92, 0x04}, 419, 6));
}

void moduleSeeds(Corpus& c) {
    // The first byte chooses: odd lays the rest over a built-in module, even reads it as is.
    struct Kind {
        const char* name;
        int channels;
    };
    for (Kind kind : {Kind{"4ch", 4}, Kind{"8ch", 8}, Kind{"16ch", 16}}) {
        zorbel::testing::ModuleSpec spec;
        spec.channels = kind.channels;
        spec.title = std::string("seed ") + kind.name;
        Bytes module = zorbel::testing::makeModule(spec);
        module.insert(module.begin(), 0);
        c.add(std::string("module_") + kind.name + ".bin", module);
    }
    c.add("patched.bin", Bytes{1, 0x04, 0x38, 0x20, 0x00, 0x14, 0x10});
}

// Mixer layouts: the documented example with a second mixer, an empty list and a uniform
// control without values.
void mixerLayoutSeeds(Corpus& c) {
    auto text = [](std::string_view json) { return Bytes(json.begin(), json.end()); };
    c.add("example.json", text(zorbel::testing::kMixerLayoutExample));
    c.add("empty.json", text(R"({"mixers": []})"));
    c.add("uniform.json", text(R"({"mixers": [{"productName": "T\u00e9st", "destinations": [
      {"lineID": -65536, "channels": 0, "controls": [{"controlID": 9, "controlFlags": 1}]}]}]})"));
}

// A PCM WAV file of a short rising ramp; the first byte of each seed picks the encoder's
// switches (bit rate index, 0x80 for mono).
Bytes wavFile(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t frames) {
    using zorbel::testing::put16;
    using zorbel::testing::put32;
    uint32_t dataSize = frames * channels * (bits / 8u);
    Bytes b = {'R', 'I', 'F', 'F'};
    put32(b, 36 + dataSize);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16), put16(b, 1), put16(b, channels), put32(b, rate);
    put32(b, rate * channels * (bits / 8u)), put16(b, static_cast<uint16_t>(channels * (bits / 8u))), put16(b, bits);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataSize);
    Bytes samples = ramp(dataSize);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

void mp3encSeeds(Corpus& c) {
    auto withSwitches = [](uint8_t switches, Bytes wav) {
        wav.insert(wav.begin(), switches);
        return wav;
    };
    c.add("stereo44k16.wav", withSwitches(8, wavFile(44100, 2, 16, 2000)));
    c.add("mono32k8-mono.wav", withSwitches(0x80 | 4, wavFile(32000, 1, 8, 1500)));
    c.add("stereo48k24.wav", withSwitches(13, wavFile(48000, 2, 24, 1200)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    struct Target {
        const char* name;
        void (*make)(Corpus&);
    };
    for (Target t : {Target{"fuzz_picture_loader", pictureSeeds}, Target{"fuzz_palette_parser", paletteSeeds},
                     Target{"fuzz_playlist_parser", playlistSeeds}, Target{"fuzz_tag_and_frame", tagSeeds},
                     Target{"fuzz_module_info", moduleSeeds}, Target{"fuzz_mixer_layout", mixerLayoutSeeds},
                     Target{"fuzz_mp3enc", mp3encSeeds}}) {
        Corpus corpus(root, t.name);
        t.make(corpus);
        std::printf("seeds: %d for %s\n", corpus.count(), t.name);
    }
    return 0;
}
