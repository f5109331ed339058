#pragma once
// Stores one song file as a row of the song database: the work of Playlist.SaveSongToDB once
// the database is connected.

#include <string>

#include "jukebox/media_library.hpp"

namespace zorbel::jukebox {

// Looks the file up; a file without a row gets a new one (with new ID and MediaID), a file
// with a row gets its title, artist, genre, album, year and location renewed when
// updateEntry is set. Returns false, changing nothing, for a file with a row and no update.
// Tags come from the file's ID3v1 tag (MP3) or module header (MOD, IT, XM).
bool storeSong(MediaLibrary& library, const std::string& fileName, bool updateEntry);

}  // namespace zorbel::jukebox
