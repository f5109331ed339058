// Writes a seed corpus of valid files for every fuzz target, one folder per target below the
// folder given on the command line: the fuzzers start from real structure instead of having
// to discover each format's magic numbers and headers byte by byte.
// Usage: make_fuzz_seeds <output folder>


#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/cd_image_fixture.hpp"
#include "tests/support/midi_fixture.hpp"
#include "tests/support/mixer_layout_example.hpp"
#include "tests/support/module_fixture.hpp"
#include "tests/support/pcx_fixture.hpp"
#include "tests/support/pe_fixture.hpp"
#include "tests/support/picture_fixtures.hpp"
#include "tests/support/wav_file.hpp"

namespace {

namespace fs = std::filesystem;
using zorbel::testing::BmpSpec;
using zorbel::testing::Bytes;

class Corpus {
public:
    // Creates the target's folder and any missing parents below the root; an existing folder is
    // kept, and a failure throws std::filesystem::filesystem_error before any seed is written.
    Corpus(const fs::path& root, const std::string& target) : folder_(root / target) { fs::create_directories(folder_); }
    // Writes one seed in binary mode so bytes such as CR LF reach the file unchanged; a second
    // seed with the same name overwrites the first, yet both calls are counted.
    void add(const std::string& name, const Bytes& bytes) {
        std::ofstream out(folder_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ++count_;
    }
    // Text seeds go through the byte overload character for character, so line ends and embedded
    // escapes are kept exactly as written.
    void add(const std::string& name, const std::string& text) { add(name, Bytes(text.begin(), text.end())); }
    int count() const { return count_; }
    const fs::path& folder() const { return folder_; }

private:
    fs::path folder_;
    int count_ = 0;
};

Bytes gifFile() {
    // The literal holds embedded zero bytes, so its length is taken from sizeof rather than
    // strlen.
    const char data[] =
        "GIF89a\x02\x00\x02\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00\x21\xf9\x04\x01\x00\x00\x00\x00"
        "\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x44\x34\x05\x00\x3b";
    // sizeof counts the terminating NUL the string literal adds; subtracting one leaves only the
    // file bytes.
    return Bytes(data, data + sizeof data - 1);
}

Bytes pngRgba(int w, int h) {
    // Four bytes per pixel, with the size computed in int before the cast; pixel byte i is i × 37
    // wrapped to eight bits, e.g. byte 7 is 259 mod 256 = 3.
    Bytes pixels(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37);
    return zorbel::testing::pngRgba(w, h, pixels);
}

// An icon file whose one image is `image` (a DIB of twice the height, or a PNG).
Bytes icoFile(const Bytes& image, uint8_t side, uint16_t bits) {
    // The icon header is three 16-bit fields (0, 1, 1), followed by one 16-byte directory entry,
    // so the image data starts at 6 + 16 = 22, the offset written below.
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
    // Byte i is (i × 7 + 3) mod 256: 3, 10, 17, … 255 at i = 36, then 6 at i = 37, so decoded
    // pixels vary instead of being flat.
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
    return b;
}

void pictureSeeds(Corpus& c) {
    using zorbel::testing::bmpFile;
    // The sixteen colours form the palette given to the 8-, 4-bit and run-length seeds.
    const std::vector<uint32_t> sixteen = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                           0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF,
                                           0x00FFFF, 0xFFFFFF};
    // Pixel byte counts match rows padded to four bytes: 4 × 3 = 12 bytes by 3 rows is 36; the
    // 8-bit 5-wide rows pad 5 to 8 (16 for two rows); the 1-bit 9-wide rows pad 2 to 4 (8).
    c.add("24bit.bmp", bmpFile({40, 4, 3, 24, 0, {}, {}, ramp(36)}));
    // The same picture with a negative height, the stored form of a top-down bitmap.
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
    // The run-length seeds carry encoded streams in place of raw rows, so their byte counts do not
    // follow the row padding above.
    c.add("rle8.bmp", bmpFile({40, 6, 3, 8, 1, {}, sixteen,
                               {4, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 1, 1, 3, 9, 0, 0, 6, 5, 0, 1}}));
    c.add("rle4.bmp", bmpFile({40, 6, 2, 4, 2, {}, sixteen, {6, 0x1F, 0, 0, 0, 5, 0x12, 0x34, 0x50, 0, 0, 1}}));
    c.add("image.gif", gifFile());
    c.add("rgba.png", pngRgba(5, 4));
    c.add("16bit.png", zorbel::testing::png16OfColor(3, 3, 0x8080, 0x1234, 0xFEDC, false));
    c.add("16bit_gamma.png", zorbel::testing::png16OfColor(3, 3, 0x8080, 0x1234, 0xFEDC, true));
    // The icon DIB holds 4 × 4 × 4 = 64 bytes of 32-bit colour rows, then a 1-bit mask whose
    // 4-pixel rows pad to 4 bytes, 16 in all; its height of 8 is twice the icon side of 4.
    Bytes iconRows = ramp(4 * 4 * 4);
    Bytes iconMask(4 * 4, 0);
    iconRows.insert(iconRows.end(), iconMask.begin(), iconMask.end());
    c.add("dib.ico", icoFile(dibOf(bmpFile({40, 4, 8, 32, 0, {}, {}, iconRows})), 4, 32));
    c.add("png.ico", icoFile(pngRgba(4, 4), 4, 32));
    const Bytes jpeg = zorbel::testing::jpegOfColor(16, 16, 200, 120, 40);
    c.add("baseline.jpg", jpeg);
    c.add("progressive.jpg", zorbel::testing::jpegOfColor(24, 8, 20, 220, 90, true));
    c.add("grey.jpg", zorbel::testing::greyJpeg(9, 9));
    // One seed for each damage kind, named by the kind's numeric value.
    for (auto damage : zorbel::testing::kAllJpegDamage)
        c.add("damaged_" + std::to_string(static_cast<int>(damage)) + ".jpg", zorbel::testing::damagedJpeg(jpeg, damage));
    for (auto kind : zorbel::testing::kAllInkJpegs)
        c.add("ink_" + std::to_string(static_cast<int>(kind)) + ".jpg", zorbel::testing::inkJpeg(8, 8, {10, 200, 30, 40}, kind));
}

void paletteSeeds(Corpus& c) {
    // Component lines separated by CR LF; the last line has no line end.
    c.add("plain.pal", "255 0 0\r\n0 255 0\r\n0 0 255");
    c.add("jasc.pal", "JASC-PAL\r\n0100\r\n3\r\n1 2 3\r\n4 5 6\r\n250 128 0\r\n");
    // Components that are not whole numbers.
    c.add("fractions.pal", "0.5 1.5 2.5\r\n10 20 30\r\n");
}

void screenSettingsSeeds(Corpus& c) {
    // Modes separated by a comma, a semicolon and a space, with an upper-case X and an @ refresh
    // suffix.
    c.add("modes.txt", "640x480x8, 800x600x16;1024x768x32@75 1920X1080x24");
    c.add("colour.txt", "212 208 200");
    c.add("one_mode.txt", "320x200x4@70");
}

void playlistSeeds(Corpus& c) {
    c.add("songs.m3u", "# comment\r\nmusic/a.mp3\r\n/abs/b.mp3\r\n  spaced.mp3  \r\n");
    c.add("dynamic.m3u", "!cmd_dynentr:/m/*.mp3+\r\n!cmd_dynentr:/n/*.mod\r\nsong.mp3\r\n");
    // Lines ended by a bare CR, a bare LF and CR LF, one empty line, and a last line with no end.
    c.add("line_ends.m3u", "a\rb\nc\r\n\r\nlast");
}

// ID3v1 fields (title, artist, album, year, comment with a track number, genre) then frames.
Bytes tagAndFrames(const Bytes& frameHeader, size_t frameBytes, int frames) {
    std::string fields;
    // Each text field is padded with NULs to 30 bytes; together with the 4-byte year, the 28-byte
    // comment, a zero byte, track 7 and the genre byte, the fields come to 125 bytes.
    for (const char* text : {"Seed Title", "Seed Artist", "Seed Album"}) fields += std::string(text).append(30 - std::strlen(text), '\0');
    fields += "1999";
    fields += std::string("A comment").append(28 - 9, '\0') + std::string("\0\x07", 2);
    fields += '\x11';
    Bytes b(fields.begin(), fields.end());
    for (int f = 0; f < frames; ++f) {
        b.insert(b.end(), frameHeader.begin(), frameHeader.end());
        // Each frame is its header followed by 0x55 filler up to frameBytes; frameBytes must not
        // be smaller than the header, or the size_t subtraction wraps.
        b.resize(b.size() + frameBytes - frameHeader.size(), 0x55);
    }
    return b;
}

void tagSeeds(Corpus& c) {
    // Six frames follow the tag in each seed, with the frame size passed alongside its header.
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
        // A leading 0 selects reading the rest as is, so these seeds give the reader whole
        // built-in modules.
        module.insert(module.begin(), 0);
        c.add(std::string("module_") + kind.name + ".bin", module);
    }
    // The leading 1 selects laying the remaining bytes over the built-in module.
    c.add("patched.bin", Bytes{1, 0x04, 0x38, 0x20, 0x00, 0x14, 0x10});
}

// Mixer layouts: the documented example with a second mixer, an empty list and a uniform
// control without values.
void mixerLayoutSeeds(Corpus& c) {
    // Copies the JSON text into bytes for the byte overload of add.
    auto text = [](std::string_view json) { return Bytes(json.begin(), json.end()); };
    c.add("example.json", text(zorbel::testing::kMixerLayoutExample));
    c.add("empty.json", text(R"({"mixers": []})"));
    c.add("uniform.json", text(R"({"mixers": [{"productName": "T\u00e9st", "destinations": [
      {"lineID": -65536, "channels": 0, "controls": [{"controlID": 9, "controlFlags": 1}]}]}]})"));
}

// MIDI files: a busy format 1 song, a format 0 song with tempo changes and running status, an
// SMPTE-timed one.
void midiSeeds(Corpus& c) {
    using zorbel::testing::MidiTrack;
    c.add("busy.mid", zorbel::testing::makeBusySong(2));
    MidiTrack track;
    // The event with only two data bytes and no status byte relies on running status after the
    // preceding note on.
    track.tempo(0, 400000).program(0, 0, 5).noteOn(96, 0, 60).event(0, {64, 90}).tempo(48, 300000);
    // A system exclusive message and an explicit note off follow the running-status event.
    track.event(0, {0xF0, 0x03, 0x41, 0x10, 0xF7}).noteOff(96, 0, 60).event(0, {0x80, 64, 0}).end(10);
    c.add("tempo.mid", zorbel::testing::makeMidiFile(0, 96, {track}));
    MidiTrack smpte;
    smpte.event(0, {0xB0, 7, 100}).noteOn(25, 9, 36).noteOff(25, 9, 36).end();
    c.add("smpte.mid", zorbel::testing::makeMidiFile(0, 0xE728, {smpte}));
}

// Cue sheets of cue/bin images: plain, with CR LF, an INDEX 00 and a PREGAP, a data track.
void cueSheetSeeds(Corpus& c) {
    using zorbel::testing::cueSheetFor;
    c.add("three.cue", cueSheetFor("disc.bin", {{75}, {150}, {30}}));
    // The final argument asks for CR LF line ends, as the file name says.
    c.add("crlf_gaps.cue", cueSheetFor("My Disc.bin", {{75}, {150, true, 20}, {30, true, 0, 150}}, true));
    c.add("data.cue", cueSheetFor("mixed.bin", {{4500, false}, {750}}));
}

// Command strings, one a line: a session over the disc in every time format, and a file device.
void mciCommandSeeds(Corpus& c) {
    // Each command string sits on its own line, as the fuzz target expects.
    c.add("disc.txt",
          "status cd number of tracks\nset cd time format tmsf\nstatus cd position track 2\nseek cd to 2:00:30:10\n"
          "play cd from 1 to 3 notify\nstatus cd mode\nset cd door open\nstatus cd media present\n"
          "set cd door closed audio all off time format msf\nseek cd to end\nstatus cd position\nclose all\n");
    c.add("file.txt",
          "open \"song one.mid\" type fakefile alias tune\nplay tune from 100 to 2000\npause tune\nresume tune\n"
          "capability tune device type\ninfo fakefile product\nsysinfo all name 1 open\nsysinfo all quantity\n");
}

// Wave files: 16-bit PCM in mono and stereo.
void waveHeaderSeeds(Corpus& c) {
    c.add("stereo.wav", zorbel::testing::wavBytes(zorbel::testing::noise(200, 2), 2));
    c.add("mono22k.wav", zorbel::testing::wavBytes(zorbel::testing::noise(300, 1), 1, 22050));
}

// Sound buffers: the first byte chooses. Even: a sound file (16-bit WAV, mono and stereo);
// odd: an effect parameter text.
void soundBufferSeeds(Corpus& c) {
    auto tagged = [](char first, std::string_view rest) {
        // The selector byte comes first and the payload follows unchanged.
        Bytes b{static_cast<uint8_t>(first)};
        b.insert(b.end(), rest.begin(), rest.end());
        return b;
    };
    using zorbel::testing::noise;
    using zorbel::testing::wavBytes;
    c.add("mono_8k.bin", tagged(0, wavBytes(noise(200, 1), 1, 8000)));
    c.add("stereo_44k.bin", tagged(0, wavBytes(noise(300, 2), 2)));
    // Parameter texts separated by semicolons; the chorus text includes a quoted value, an empty
    // field and a negative number.
    c.add("echo.bin", tagged(1, "50;50;500;500;0"));
    c.add("chorus.bin", tagged(1, "\"40\";;-99;10;0;20;4"));
}

// A PCM WAV file of a short rising ramp; the first byte of each seed picks the encoder's
// switches (bit rate index, 0x80 for mono).
Bytes wavFile(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t frames) {
    // Sample bytes are frames × channels × bytes per sample, e.g. 2000 × 2 × 2 = 8000 for the
    // 16-bit stereo seed and 1200 × 2 × 3 = 7200 for the 24-bit one.
    uint32_t dataSize = frames * channels * (bits / 8u);
    const std::string header = zorbel::testing::wavHeader(static_cast<int>(rate), channels, bits, dataSize);
    Bytes b(header.begin(), header.end());
    // The sample bytes come from ramp, so the data chunk is exactly dataSize bytes long.
    Bytes samples = ramp(dataSize);
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

void mp3encSeeds(Corpus& c) {
    auto withSwitches = [](uint8_t switches, Bytes wav) {
        // Puts the switch byte ahead of the WAV header, which moves the whole file one byte along.
        wav.insert(wav.begin(), switches);
        return wav;
    };
    c.add("stereo44k16.wav", withSwitches(8, wavFile(44100, 2, 16, 2000)));
    // 0x80 selects mono and the low bits give bit rate index 4.
    c.add("mono32k8-mono.wav", withSwitches(0x80 | 4, wavFile(32000, 1, 8, 1500)));
    c.add("stereo48k24.wav", withSwitches(13, wavFile(48000, 2, 24, 1200)));
}

}  // namespace

// Icon files of every bit count, one with a PNG image.
void iconFileSeeds(Corpus& c) {
    using zorbel::testing::iconImage;
    const Bytes png = pngRgba(16, 16);
    // One image for each bit count 1, 4, 8, 24 and 32, including a 5 × 3 image whose sides differ.
    c.add("every-depth.ico", zorbel::testing::icoFile({iconImage(16, 16, 1, 1), iconImage(16, 16, 4, 2),
                                                       iconImage(8, 8, 8, 3), iconImage(5, 3, 24, 4),
                                                       iconImage(4, 4, 32, 5)}));
    // An icon holding a DIB image and a 16 × 16 PNG image.
    c.add("png.ico", zorbel::testing::icoFile({iconImage(8, 8, 4, 6), png}));
}

// PE files of both kinds with numbered and named icon groups and another resource.
void peSeeds(Corpus& c) {
    using zorbel::testing::PeKey;
    // The 1 and 5 here are the last arguments to iconGroup for the numbered and the named group.
    auto resources = zorbel::testing::iconGroup(PeKey::of(1), {zorbel::testing::iconImage(16, 16, 4, 1)}, 1);
    auto named = zorbel::testing::iconGroup(PeKey::named("MAIN"), {zorbel::testing::iconImage(8, 8, 8, 2)}, 5);
    resources.insert(resources.end(), named.begin(), named.end());
    // A named resource beside the icon groups, with three raw bytes of data.
    resources.push_back({PeKey::named("DATA"), PeKey::of(3), 0, Bytes{1, 2, 3}});
    // The same resources built once as a 32-bit file and once as a 64-bit one, chosen by the last
    // argument.
    c.add("icons32.exe", zorbel::testing::peFile(resources, false));
    c.add("icons64.dll", zorbel::testing::peFile(resources, true));
}

// 256-colour and 24-bit PCX pictures, odd widths included.
void pcxSeeds(Corpus& c) {
    // 256 entries of three bytes; byte i is i mod 256, so entry k holds 3k, 3k+1 and 3k+2, each
    // wrapped.
    std::array<uint8_t, 768> palette{};
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i);
    // 40 bytes are 8 × 5: the third argument times the height of 5 rows.
    c.add("indexed.pcx", zorbel::testing::pcx256(7, 5, 8, ramp(40), palette));
    // 5 × 4 pixels at three bytes each is 60; the even seed below is 8 × 2 × 3 = 48.
    c.add("true-odd.pcx", zorbel::testing::pcx24(5, 4, ramp(60)));
    c.add("true-even.pcx", zorbel::testing::pcx24(8, 2, ramp(48)));
}

void bmpHeaderSeeds(Corpus& c) {
    zorbel::testing::BmpSpec bmp;
    // The negative height gives a top-down picture; 3 pixels × 3 bytes padded to 12, by 2 rows, is
    // 24 bytes.
    bmp.width = 3, bmp.height = -2, bmp.bitCount = 24;
    bmp.pixels = ramp(24);
    c.add("top-down.bmp", zorbel::testing::bmpFile(bmp));
}

int main(int argc, char** argv) {
    // Any argument count other than a single output folder prints the usage line and exits with
    // status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    struct Target {
        const char* name;
        void (*make)(Corpus&);
    };
    // Each target name becomes a folder below the root, and its function fills that folder.
    for (Target t : {Target{"fuzz_picture_loader", pictureSeeds}, Target{"fuzz_palette_parser", paletteSeeds},
                     Target{"fuzz_playlist_parser", playlistSeeds}, Target{"fuzz_tag_and_frame", tagSeeds},
                     Target{"fuzz_module_info", moduleSeeds}, Target{"fuzz_mixer_layout", mixerLayoutSeeds},
                     Target{"fuzz_midi_file", midiSeeds}, Target{"fuzz_cue_sheet", cueSheetSeeds},
                     Target{"fuzz_mci_command", mciCommandSeeds}, Target{"fuzz_wave_header", waveHeaderSeeds},
                     Target{"fuzz_icon_file", iconFileSeeds}, Target{"fuzz_pe_resources", peSeeds},
                     Target{"fuzz_pcx_decoder", pcxSeeds}, Target{"fuzz_bmp_header", bmpHeaderSeeds},
                     Target{"fuzz_screen_settings", screenSettingsSeeds}, Target{"fuzz_sound_buffer", soundBufferSeeds},
                     Target{"fuzz_mp3enc", mp3encSeeds}}) {
        Corpus corpus(root, t.name);
        t.make(corpus);
        // Reports how many add calls each target's seed function made.
        std::printf("seeds: %d for %s\n", corpus.count(), t.name);
    }
    return 0;
}
