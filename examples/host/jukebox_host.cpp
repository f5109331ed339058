// A small host built against the installed toolkit: it plays a tracker module for a moment
// while pumping its message queue, plays it again to its end through the universal player,
// which reports the end as an event, then prints the ID3v1 tag of an MP3 file. Every class is
// created by its program identifier.
//
//   jukebox_host <module> <mp3>
// With ZORBEL_AUDIO_OUTPUT=wav:<path> the module's sound goes to that WAV file.

#include <chrono>
#include <cstdio>
#include <string>

#include <zorbel.hpp>

namespace {

using zorbel::ObjectRef;
using zorbel::Variant;
namespace api = zorbel::api;

void playModule(const std::string& path) {
    ObjectRef player = api::createObject("ZorbelKit.MODFile");
    if (!api::call(player, "OpenFile", {Variant(path)}).toBool()) throw zorbel::Error(53, "cannot open " + path);
    std::printf("module \"%s\", %d channels\n", api::get(player, "SongTitle").toString().c_str(),
                api::get(player, "ChannelCount").toLong());
    api::call(player, "Play");
    // Half a second of sound, with the queue pumped meanwhile as a host's main loop would.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    api::runUntil([&] { return std::chrono::steady_clock::now() >= until; }, std::chrono::milliseconds(600));
    api::call(player, "StopPlay");
    api::call(player, "ShutdownSoundSystem");
}

// The universal player reports the end of the song through the message queue, so the host
// pumps until the event has arrived.
void playToTheEnd(const std::string& path) {
    ObjectRef player = api::createObject("ZorbelKit.MediaFile");
    bool ended = false;
    api::Connection connection = api::connect(player, "EndOfMedia", [&ended](zorbel::Args&) { ended = true; });
    if (!api::call(player, "OpenFile", {Variant(path)}).toBool()) throw zorbel::Error(53, "cannot open " + path);
    auto start = std::chrono::steady_clock::now();
    api::call(player, "Play");
    bool arrived = api::runUntil([&ended] { return ended; }, std::chrono::seconds(30));
    api::disconnect(connection);
    if (!arrived) throw zorbel::Error(5, "the end of " + path + " was not reported");
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("end of media after %.1f s\n", elapsed.count() / 1000.0);
}

void printTag(const std::string& path) {
    ObjectRef info = api::createObject("ZorbelKit.ExtendedSongInfo");
    const Variant mp3 = Variant(1);
    if (!api::call(info, "ReadInfo", {Variant(path), mp3}).toBool()) throw zorbel::Error(53, "no ID3v1 tag in " + path);
    for (const char* field : {"Title", "Artist", "Album", "Year"})
        std::printf("%s: %s\n", field, api::get(info, field).toString().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: jukebox_host <module> <mp3>\n");
        return 2;
    }
    try {
        std::printf("Zorbel %s\n", api::version().c_str());
        playModule(argv[1]);
        playToTheEnd(argv[1]);
        printTag(argv[2]);
    } catch (const zorbel::Error& error) {
        std::fprintf(stderr, "jukebox_host: error %d: %s\n", error.number(), error.description().c_str());
        return 1;
    }
    return 0;
}
