#include "jukebox/location_key.hpp"

#include "frame/text.hpp"
#include "jukebox/music_entry.hpp"

namespace zorbel::jukebox {
namespace {

// The indexed expression. SQL's lower() changes the letters A to Z only; the two other letters
// whose lower case is an ASCII letter (U+0130 and the Kelvin sign U+212A) are replaced first.
// So wherever the full key of a row holds an ASCII character, this expression holds the same
// one, and wherever the full key holds another character, so does the expression.
constexpr const char* kIndexedKey =
    "lower(trim(replace(replace(\"MediaLocation\", '\xC4\xB0', 'i'), '\xE2\x84\xAA', 'k')))";

constexpr const char* kSongFileRows = "\"MediaType\" = 1";

static_assert(kMediaTypeSongFile == 1, "the index holds the rows of song files");

// The leading characters of a key up to its first one outside ASCII.
std::string_view asciiStart(std::string_view key) {
    size_t n = 0;
    while (n < key.size() && static_cast<unsigned char>(key[n]) < 0x80) ++n;
    return key.substr(0, n);
}

}  // namespace

std::string locationKeyOf(std::string_view path) { return text::toLower(text::trim(path)); }

db::IndexDef locationIndex() {
    db::IndexDef index{"MediaLocation_Index", {kIndexedKey}, false};
    index.byExpression = true;
    index.where = kSongFileRows;
    return index;
}

db::RowCondition rowsOfFile(std::string_view path) {
    std::string key = locationKeyOf(path);
    std::string_view start = asciiStart(key);
    // The full key decides; the SQL condition only narrows the rows it looks at.
    auto sameKey = [key](const Variant& location) {
        return !location.isNull() && locationKeyOf(location.toString()) == key;
    };
    const std::string songFiles = std::string(kSongFileRows) + " AND ";
    if (start.size() == key.size()) return {songFiles + kIndexedKey + " = ?1", {Variant(key)}, "MediaLocation", sameKey};
    if (start.empty()) return {kSongFileRows, {}, "MediaLocation", sameKey};
    // Every row of the file has an indexed key that begins with the ASCII start of its key.
    std::string end(start);
    end.back() = static_cast<char>(end.back() + 1);
    return {songFiles + kIndexedKey + " >= ?1 AND " + kIndexedKey + " < ?2",
            {Variant(std::string(start)), Variant(end)},
            "MediaLocation",
            sameKey};
}

}  // namespace zorbel::jukebox
