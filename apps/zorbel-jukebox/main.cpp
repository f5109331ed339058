// zorbel-jukebox: the command-line jukebox host. It drives the library's classes by program
// identifier through the dispatch entry, like any script host; only the scan stores its songs
// through the library's batched song store, which the classes do not offer.

#include <cstdio>
#include <map>
#include <string>

#include "apps/zorbel-jukebox/commands.hpp"
#include "frame/error.hpp"

namespace {

// Returns 2, the same status the subcommands' own usage messages give.
int usage() {
    std::fprintf(stderr,
                 "usage: zorbel-jukebox <command> ...\n"
                 "  songs <playlist> [--shuffle]          the song list with titles from tags\n"
                 "  walk <playlist> [--steps N] [--back] [--shuffle] [--repeat]\n"
                 "  final <playlist> <output> [--separator FILE] [--shuffle]\n"
                 "  tag <file> [--title T] [--artist A] [--album A] [--year Y] [--comment C] [--genre N]\n"
                 "  mp3info <file>                        MPEG frame header analysis\n"
                 "  scan <folder> [--update]              store the folder's songs in the song database\n"
                 "  library                               list the song database\n"
                 "  lookup <file>                         a song's row and details\n"
                 "  demo <folder>                         all of the above on the bundled demo\n"
                 "  mixer                                 the mixer tree with every control's values\n"
                 "  volume [0..65535]                     read or set the software mixer's master volume\n"
                 "  play <playlist> [--shuffle] [--repeat] [--fade SECONDS] [--silence MS]\n"
                 "                                        play the songs; Ctrl+C stops (fading out with --fade)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using Command = int (*)(const zorbel::host::Arguments&);
    // Maps each subcommand name to its function; they all share the Arguments-to-status signature.
    const std::map<std::string, Command> commands = {
        {"songs", zorbel::host::songsCommand}, {"walk", zorbel::host::walkCommand},
        {"final", zorbel::host::finalCommand}, {"tag", zorbel::host::tagCommand},
        {"mp3info", zorbel::host::mp3InfoCommand}, {"scan", zorbel::host::scanCommand},
        {"library", zorbel::host::libraryCommand}, {"lookup", zorbel::host::lookupCommand},
        {"demo", zorbel::host::demoCommand},
        {"mixer", zorbel::host::mixerCommand}, {"volume", zorbel::host::volumeCommand},
        {"play", zorbel::host::playCommand},
    };
    // A missing or unknown subcommand prints the full usage and exits with 2.
    if (argc < 2 || !commands.count(argv[1])) return usage();
    try {
        // Passes only the words after the subcommand name, so each command finds its first
        // argument at index 0.
        return commands.at(argv[1])(zorbel::host::Arguments(argv + 2, argv + argc));
    } catch (const zorbel::Error& e) {
        std::fprintf(stderr, "zorbel-jukebox: error %d (%s): %s\n", e.number(), e.source().c_str(),
                     e.description().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zorbel-jukebox: %s\n", e.what());
        return 1;
    }
}
