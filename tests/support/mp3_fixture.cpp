#include "tests/support/mp3_fixture.hpp"

#include <fstream>

#include "apps/zorbel-make-demo/tone_mp3.hpp"
#include "jukebox/id3v1_tag.hpp"

namespace zorbel::testing {

std::vector<unsigned char> encodeTone(double frequency, double seconds) { return demo::encodeToneMp3(frequency, seconds); }

std::vector<std::string> writeTaggedSongs(const std::filesystem::path& folder, int count, double seconds) {
    const std::vector<unsigned char> mp3 = encodeTone(440.0, seconds);
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        jukebox::Id3v1Fields tag;
        tag.title = "Song " + std::to_string(i);
        tag.artist = "Artist " + std::to_string(i % 50);
        tag.album = "Album " + std::to_string(i % 500);
        tag.year = std::to_string(1970 + i % 50);
        tag.genre = static_cast<uint8_t>(i % 126);
        std::filesystem::path file = folder / tag.artist / (tag.title + ".mp3");
        std::filesystem::create_directories(file.parent_path());
        // The tag is appended here rather than by writeTag, which makes each write durable: a
        // fixture of thousands of files has no need to wait for the disk.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
        out << "TAG" << jukebox::formatFields(tag);
        if (!out) throw std::runtime_error("cannot write " + file.string());
        paths.push_back(file.string());
    }
    return paths;
}

}  // namespace zorbel::testing
