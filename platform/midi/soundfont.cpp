#include "platform/midi/soundfont.hpp"

#include <cstdlib>
#include <filesystem>

namespace zorbel::midi {

// Returns the SoundFont path. A non-empty ZORBEL_SOUNDFONT decides alone, and if it names no
// regular file the result is "" without trying the defaults. Otherwise the first existing file of
// the fixed list is returned.
std::string soundFontPath() {
    // Filesystem errors count as the file not existing.
    std::error_code ignored;
    if (const char* chosen = std::getenv("ZORBEL_SOUNDFONT"); chosen && *chosen)
        return std::filesystem::is_regular_file(chosen, ignored) ? chosen : "";
    for (const char* candidate : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                                  "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/soundfonts/default.sf2"})
        if (std::filesystem::is_regular_file(candidate, ignored)) return candidate;
    return "";
}

}  // namespace zorbel::midi
