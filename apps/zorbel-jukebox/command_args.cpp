/*
 * Reads the subcommands' shared flags and options and opens a playlist set up from them; both
 * readers scan every argument, so flags may sit anywhere after the positional ones.
 */
#include "apps/zorbel-jukebox/command_args.hpp"

#include <cstdio>

#include "apps/zorbel-jukebox/host.hpp"
#include "frame/error.hpp"

namespace zorbel::host {

bool hasFlag(const Arguments& args, const std::string& flag) {
    for (const std::string& a : args) {
        if (a == flag) return true;
    }
    return false;
}

std::optional<std::string> option(const Arguments& args, const std::string& name) {
    // A name in last place has no value and yields nullopt; when a name repeats, the first
    // occurrence wins.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == name) return args[i + 1];
    }
    return std::nullopt;
}

int usage(const char* text) {
    std::fprintf(stderr, "usage: zorbel-jukebox %s\n", text);
    return 2;
}

ObjectRef openPlaylist(const std::string& file, const Arguments& args) {
    ObjectRef playlist = create("ZorbelKit.Playlist");
    // A load failure raises kFileNotFound before any of the flags is applied.
    if (!call(playlist, "LoadPlaylist", {Variant(file)}).toBool()) throw Error::runtime(err::kFileNotFound);
    let(playlist, "ReadSongTitle", Variant(true));
    if (hasFlag(args, "--repeat")) let(playlist, "Repeat", Variant::integer(2));
    if (hasFlag(args, "--shuffle")) let(playlist, "Shuffle", Variant(true));
    return playlist;
}

}  // namespace zorbel::host
