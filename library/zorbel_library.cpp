/*
 * Builds, once per process, the descriptor that the host interface and the server exports read. It
 * holds the type library's identity and version, the class identity table, and one factory per
 * implemented class, keyed by class name. It also lists the enumeration and record type
 * information. zorbelLibrary returns a reference to a function-local static, so every caller
 * shares the one descriptor built on the first call.
 */
#include "library/zorbel_library.hpp"

#include "resources/zorbel_classes.hpp"
#include "imaging/dib_section.hpp"
#include "imaging/dib_section_256.hpp"
#include "imaging/image_processing_dib.hpp"
#include "imaging/palette_file.hpp"
#include "jukebox/extended_song_info.hpp"
#include "jukebox/media_library.hpp"
#include "jukebox/music_entry.hpp"
#include "jukebox/playlist.hpp"
#include "mixer/mixer_controls.hpp"
#include "mixer/mixer_destinations.hpp"
#include "mixer/mixer_enums.hpp"
#include "mixer/mixer_lines.hpp"
#include "mixer/mixers.hpp"
#include "playback/media_file.hpp"
#include "playback/mod_file.hpp"
#include "tools/tools_c.hpp"
#include "voices/voice_users.hpp"

namespace zorbel {

const LibraryInfo& zorbelLibrary() {
    // The lambda runs only on the first call, and C++ makes that initialization thread-safe, so
    // concurrent first callers wait for it instead of building twice.
    static const LibraryInfo library = [] {
        LibraryInfo l;
        l.typeLibName = "ZorbelKit";
        l.libid = com::Guid::of("{1A1E1690-4C11-11D2-9958-00C026580632}");
        l.version = "1.42";
        l.help = "Quendra Standard Tool Library C";
        // The class table is held by pointer, so whatever zorbelClassIdentities returns has to
        // outlive this descriptor.
        l.classes = &zorbelClassIdentities();
        // Each name maps to the createObject instantiation of its class; a class name not listed
        // here has no factory in this table.
        l.factories = {
            {"ToolsC", &createObject<tools::ToolsC>},
            {"ExtendedSongInfo", &createObject<jukebox::ExtendedSongInfo>},
            {"MediaLibrary", &createObject<jukebox::MediaLibrary>},
            {"Playlist", &createObject<jukebox::Playlist>},
            {"MODFile", &createObject<playback::MODFile>},
            {"MediaFile", &createObject<playback::MediaFile>},
            {"VoiceUsers", &createObject<voices::VoiceUsers>},
            {"VoiceSets", &createObject<voices::VoiceSets>},
            {"Voices", &createObject<voices::Voices>},
            {"DIBSection", &createObject<imaging::DIBSection>},
            {"DIBSection256", &createObject<imaging::DIBSection256>},
            {"ImageProcessingDIB", &createObject<imaging::ImageProcessingDIB>},
            {"cPalette", &createObject<imaging::cPalette>},
            {"Mixers", &createObject<mixer::Mixers>},
            {"Mixer", &createObject<mixer::Mixer>},
            {"MixerDestinations", &createObject<mixer::MixerDestinations>},
            {"MixerDestination", &createObject<mixer::MixerDestination>},
            {"MixerLines", &createObject<mixer::MixerLines>},
            {"MixerLine", &createObject<mixer::MixerLine>},
            {"MixerControls", &createObject<mixer::MixerControls>},
            {"MixerControl", &createObject<mixer::MixerControl>},
        };
        // Enumerations and records are listed by the address of the type information their
        // accessors return, so those accessors must return lasting objects, not temporaries.
        l.enums = {&jukebox::songFileTypeInfo(), &imaging::filterTypesInfo(), &imaging::filterErrorInfo(),
                   &mixer::mixerLineFlagsInfo(), &mixer::mixerComponentTypesInfo(), &mixer::targetMediaTypesInfo(),
                   &mixer::mixerControlClassesInfo(), &mixer::mixerControlFlagsInfo(), &mixer::mixerControlTypesInfo()};
        l.records = {&jukebox::musicEntryInfo()};
        return l;
    }();
    return library;
}

}  // namespace zorbel
