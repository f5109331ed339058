/*
 * Builds the database row for one song file and stores it. describeSong reads the title and other
 * tags from the file according to its extension. storeSong then either adds that row with new IDs
 * or copies its fields onto the row the lookup found.
 */
#include "jukebox/song_store.hpp"

#include <utility>

#include "frame/variant.hpp"
#include "frame/text.hpp"
#include "jukebox/extended_song_info.hpp"
#include "platform/system/paths.hpp"
#include "platform/system/unique_id.hpp"

namespace zorbel::jukebox {
namespace {

// The row of a song file with what its tag or module header tells.
MusicEntry describeSong(const std::string& fileName) {
    MusicEntry entry;
    entry.MediaType = kMediaTypeSongFile;
    entry.MediaLocation = fileName;
    // The extension is trimmed and lowered, so a file ending in ".MP3" still takes the MP3 branch.
    std::string extension = text::toLower(text::trim(system::fileExtension(fileName)));
    auto info = makeRef<ExtendedSongInfo>();
    if (extension == "mp3") {
        if (info->ReadInfo(fileName, sftMP3)) {
            entry.Title = info->Title();
            entry.Artist = info->Artist();
            entry.Genre = info->Genre();
            entry.Album = info->Album().toString();
            entry.Year = convert::toInteger(text::leadingNumber(info->Year()));
        } else {
            // When the tag cannot be read, the title is the file name with the extension and its
            // dot cut off: for "song.mp3", 3 + 1 characters go, leaving "song".
            entry.Title = text::cutRight(system::fileNamePart(fileName), text::length(system::fileExtension(fileName)) + 1);
        }
    } else if (extension == "mod" || extension == "it" || extension == "xm") {
        // Modules get only a title; other extensions, and modules whose header cannot be read,
        // leave every tag field at its default.
        if (info->ReadInfo(fileName, sftModule)) entry.Title = info->Title();
    }
    return entry;
}

}  // namespace

bool storeSong(MediaLibrary& library, const std::string& fileName, bool updateEntry) {
    MusicEntry found;
    bool exists = library.GetEntryByFile(fileName, found);
    // This returns before describeSong, so an existing row without updateEntry costs no file read.
    if (exists && !updateEntry) return false;
    MusicEntry entry = describeSong(fileName);
    if (!exists) {
        entry.ID = system::newUniqueId();
        entry.MediaID = system::newUniqueId();
        library.Add(entry);
        return true;
    }
    library.GoToEntry(found.ID);
    // Genre is written as its decimal text and Year as an integer; ID and MediaID of the found row
    // are left as they were.
    std::pair<const char*, Variant> columns[] = {
        {"Title", Variant(entry.Title)},           {"Artist", Variant(entry.Artist)},
        {"Genre", Variant(std::to_string(entry.Genre))}, {"Album", Variant(entry.Album)},
        {"Year", Variant::integer(entry.Year)},     {"MediaLocation", Variant(entry.MediaLocation)},
    };
    for (auto& [column, value] : columns) library.SetEntryData(column, value);
    // The caller is told the row was updated, so the update is stored before that answer.
    library.storePendingChanges();
    return true;
}

}  // namespace zorbel::jukebox
