// zorbel-make-demo: writes the bundled demo into a folder: short MP3 files (sine tones encoded
// with LAME) with ID3v1 tags, a WAV chime and a tracker module, and a playlist with plain
// entries, a comment and a dynamic entry.
// Usage: zorbel-make-demo <folder>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "apps/zorbel-make-demo/demo_songs.hpp"
#include "apps/zorbel-make-demo/tone_mp3.hpp"
#include "jukebox/id3v1_tag.hpp"

namespace {

namespace fs = std::filesystem;

// One demo MP3: its path relative to the output folder (which may include subfolders), the tone's
// frequency in Hz, and the ID3v1 fields, with genre as the one-byte ID3v1 genre number.
struct Song {
    const char* file;
    double frequency;
    const char* title;
    const char* artist;
    const char* album;
    uint8_t genre;
};

constexpr double kSeconds = 2.0;

// The encoded tone must be on disk before writeTag runs, since the tag goes into the file at that
// path. Subfolders such as "more/deep" are created first.
void writeSong(const fs::path& folder, const Song& song) {
    fs::path path = folder / song.file;
    fs::create_directories(path.parent_path());
    std::vector<unsigned char> mp3 = zorbel::demo::encodeToneMp3(song.frequency, kSeconds);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    zorbel::jukebox::Id3v1Fields tag;
    tag.title = song.title;
    tag.artist = song.artist;
    tag.album = song.album;
    tag.year = "2026";
    tag.comment = "Zorbel demo";
    tag.genre = song.genre;
    if (!zorbel::jukebox::writeTag(path.string(), tag)) throw std::runtime_error("cannot tag " + path.string());
}

void writeModule(const fs::path& path) {
    const std::vector<uint8_t> module = zorbel::demo::makeTuneModule("Little Tune");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorbel-make-demo <folder>\n");
        return 2;
    }
    // Made absolute so that the playlist entries written below are full paths and do not depend on
    // the directory the playlist is later read from.
    const fs::path folder = fs::absolute(argv[1]);
    const Song songs[] = {
        {"Overture.mp3", 440.0, "Overture", "Demo Ensemble", "Tones", 32},
        {"more/Second Light.mp3", 523.25, "Second Light", "Ärger & Söhne", "Tones", 13},
        {"more/deep/Third Step.mp3", 659.25, "Third Step", "Demo Ensemble", "Tones", 26},
        {"more/Untitled.mp3", 392.0, "", "", "", 255},
    };
    try {
        for (const Song& song : songs) writeSong(folder, song);
        zorbel::demo::writeChimeWav((folder / "Chime.wav").string(), kSeconds);
        writeModule(folder / "Little Tune.mod");
        std::ofstream playlist(folder / "demo.m3u", std::ios::binary);
        playlist << "# Zorbel demo playlist\r\n"
                 << (folder / "Overture.mp3").string() << "\r\n"
                 << (folder / "Chime.wav").string() << "\r\n"
                 << (folder / "Little Tune.mod").string() << "\r\n"
                 << "\r\n"
                 << "!cmd_dynentr:" << (folder / "more").string() << "/*.mp3+\r\n";
        // A stream keeps its failure state, so this one test after all insertions covers the open
        // and every write.
        if (!playlist) throw std::runtime_error("cannot write the playlist");
    } catch (const std::exception& e) {
        // Every failure from encoding, tagging or writing ends here with exit status 1. A wrong
        // argument count gives 2 instead.
        std::fprintf(stderr, "zorbel-make-demo: %s\n", e.what());
        return 1;
    }
    return 0;
}
