#pragma once
// What the subcommands share: reading flags and options, the usage message, and the playlist
// loaded with the common flags (--repeat, --shuffle) applied.

#include <optional>
#include <string>

#include "apps/zorbel-jukebox/commands.hpp"
#include "frame/object.hpp"

namespace zorbel::host {

bool hasFlag(const Arguments& args, const std::string& flag);
// The value after `name`, if both are there.
std::optional<std::string> option(const Arguments& args, const std::string& name);
// Prints the usage line of one subcommand and returns the exit status for it.
int usage(const char* text);
// The playlist loaded from the file, titles read from the songs' tags; raises an error when
// the file cannot be loaded.
ObjectRef openPlaylist(const std::string& file, const Arguments& args);

}  // namespace zorbel::host
