// The jukebox host's audio CD subcommand: the tracks of the disc in a drive with their lengths,
// and one track played to its end. It drives an AudioCD through the dispatch entry only.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "apps/zorbel-jukebox/commands.hpp"
#include "apps/zorbel-jukebox/host.hpp"

namespace zorbel::host {

namespace {

constexpr int16_t kMsf = 1;

bool allDigits(const std::string& text) {
    return !text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
}

void listTracks(const ObjectRef& cd, const std::string& drive, int16_t tracks) {
    std::printf("%s %d tracks, %s\n", drive.c_str(), tracks, get(cd, "TotalLength").toString().c_str());
    for (int16_t track = 1; track <= tracks; ++track) {
        const Args number = {Variant::integer(track)};
        std::printf("  %02d  %s  %s\n", track, get(cd, "TrackLength", number).toString().c_str(),
                    get(cd, "TrackType", number).toString().c_str());
    }
}

// Plays from the track's start and stops once the disc has moved on to the next track.
void playTrack(const ObjectRef& cd, int16_t track) {
    std::printf("playing track %02d (%s)\n", track,
                get(cd, "TrackLength", {Variant::integer(track)}).toString().c_str());
    std::fflush(stdout);
    let(cd, "CurrentTrack", Variant::integer(track));
    call(cd, "Play");
    while (get(cd, "Mode").toString() == "playing" && get(cd, "CurrentTrack").toInteger() == track)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    call(cd, "Pause");
    std::printf("stopped at %s\n", get(cd, "position").toString().c_str());
}

}  // namespace

int cdCommand(const Arguments& args) {
    std::string drive = "D:";
    std::string trackText;
    if (!args.empty() && !allDigits(args[0])) drive = args[0];
    if (!args.empty() && allDigits(args.back())) trackText = args.back();
    if (args.size() > 2 || (args.size() == 2 && trackText.empty())) {
        std::fprintf(stderr, "usage: zorbel-jukebox cd [drive] [track]\n");
        return 2;
    }
    const ObjectRef cd = create("ZorbelKit.AudioCD");
    call(cd, "OpenCD", {Variant(drive)});
    let(cd, "TimeFormat", Variant::integer(kMsf));
    if (!get(cd, "CDPresent").toBool()) {
        std::fprintf(stderr, "zorbel-jukebox: no disc in %s (%s)\n", drive.c_str(), get(cd, "Mode").toString().c_str());
        return 1;
    }
    const int16_t tracks = get(cd, "TotalTracks").toInteger();
    listTracks(cd, drive, tracks);
    if (trackText.empty()) return 0;
    const int16_t track = static_cast<int16_t>(std::stoi(trackText));
    if (track < 1 || track > tracks) {
        std::fprintf(stderr, "zorbel-jukebox: the disc has no track %d\n", track);
        return 1;
    }
    playTrack(cd, track);
    return 0;
}

}  // namespace zorbel::host
