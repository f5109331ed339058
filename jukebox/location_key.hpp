#pragma once
// How the song database finds the rows of a song file without a key column of its own.
//
// A row belongs to a file when its MediaType is 1 and its MediaLocation, lower-cased (Unicode)
// and trimmed of spaces, equals the file name treated the same way. The table carries an index
// on an SQL expression of the location that plain SQL readers of the file can evaluate too;
// SQL lowers ASCII letters only, so for names with other letters the index narrows the search
// to the rows sharing the ASCII start of the key, and the full key decides among them.

#include <string>
#include <string_view>

#include "platform/db/catalog.hpp"
#include "platform/db/table_cursor.hpp"

namespace zorbel::jukebox {

// A file path as look-ups compare it: lower-cased (Unicode) and trimmed of spaces.
std::string locationKeyOf(std::string_view path);

// The index on the locations of the song-file rows.
db::IndexDef locationIndex();

// The rows of the file, for a cursor's seek.
db::RowCondition rowsOfFile(std::string_view path);

}  // namespace zorbel::jukebox
