/*
 * Reads one ID3v1 field from an MP3 file. lastBytes fetches the file's final 128 bytes, and
 * readTagField checks for the "TAG" marker at their start, then cuts the field at the place
 * placeOf gives and trims or maps it. Whenever there is no usable tag, it returns a fixed fallback
 * text instead. Genre numbers become names through braxtelGenreName, which walks one
 * separator-joined string.
 */
#include "remote/tag_readers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string_view>

#include "frame/text.hpp"
#include "platform/os/unique_fd.hpp"

namespace zorbel::remote {

namespace {

constexpr size_t kTagSize = 128;

// Names 0 to 124, "|"-separated: the common English names, with this library's own spellings
// of a few.
constexpr std::string_view kGenres =
    "Blues|Classic Rock|Country|Dance|Disco|Funk|Grunge|Hip-Hop|Jazz|Metal|New Age|Oldies|Other|Pop|R&B|Rap|"
    "Reggae|Rock|Techno|Industrial|Alternative|Ska|Death Metal|Pranks|Soundtrack|Euro-Techno|Ambient|Trip-Hop|"
    "Vocal|Jazz+Funk|Fusion|Trance|Classical|Instrumental|Acid|House|Game|Sound Clip|Gospel|Noise|AlternRock|"
    "Bass|Soul|Punk|Space|Meditative|Instrumental Pop|Instrumental Rock|Ethnic|Gothic|Darkwave|"
    "Techno-Industrial|Electronic|Pop-Folk|Eurodance|Dream|Southern Rock|Comedy|Cult|Gangsta|Top 40|"
    "Christian Rap|Pop/Funk|Jungle|Native American|Cabaret|New Wave|Psychadelic|Rave|Showtunes|Trailer|Lo-Fi|"
    "Tribal|Acid Punk|Acid Jazz|Polka|Retro|Musical|Rock & Roll|Hard Rock|Folk|Folk/Rock|National Folk|Swing|"
    "Fast-Fusion|Bebob|Latin|Revival|Celtic|Bluegrass|Avantgarde|Gothic Rock|Progressive Rock|"
    "Psychedelic Rock|Symphonic Rock|Slow Rock|Big Band|Chorus|Easy Listening|Acoustic|Humour|Speech|Chanson|"
    "Opera|Chamber Music|Sonata|Symphony|Booty Bass|Primus|Porn Groove|Satire|Slow Jam|Club|Tango|Samba|"
    "Folklore|Ballad|Power Ballad|Rhythmic Soul|Freestyle|Duet|Punk Rock|Drum Solo|Acapella|Euro-House";

// Where a field sits inside the 128-byte tag, and the text returned when the file has no tag.
struct FieldPlace {
    size_t offset;  // 0-based inside the tag
    size_t length;
    const char* fallback;
};

// The fields follow one another after the three marker bytes: Band, for example, spans bytes 33 to
// 62, and Genre is the single last byte, 127. The final return only serves a value outside the
// enumeration.
FieldPlace placeOf(TagField field) {
    switch (field) {
        case TagField::SongName: return {3, 30, "Unbekannter Song"};
        case TagField::Band: return {33, 30, "Unbekannter Künstler"};
        case TagField::Album: return {63, 30, "Unbekanntes Album"};
        case TagField::Year: return {93, 4, "Nicht angegeben"};
        case TagField::Comment: return {97, 30, "Es steht kein Kommentar zur Verfügung."};
        case TagField::Genre: return {127, 1, "Kein Genre"};
    }
    return {0, 0, ""};
}

// The file's last 128 bytes when it is a regular file of at least that size.
std::optional<std::array<char, kTagSize>> lastBytes(const std::string& fileName) {
    // O_NONBLOCK keeps the open from waiting on a named pipe. Such a file is then turned away by
    // the regular-file check.
    os::UniqueFd fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < static_cast<off_t>(kTagSize)) {
        return std::nullopt;
    }
    std::array<char, kTagSize> tag{};
    // A short read counts as no tag, so a file that shrinks between fstat and the read never
    // yields a partly filled array.
    if (::pread(fd.get(), tag.data(), kTagSize, info.st_size - static_cast<off_t>(kTagSize)) != static_cast<ssize_t>(kTagSize)) {
        return std::nullopt;
    }
    return tag;
}

// Spaces go at both ends; NUL bytes stay.
std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

// Each loop turn skips past one separator. For number 2, start lands just after the second "|",
// and the name runs to the next "|" or, for the last name, to the end. A number past the last name
// runs out of separators and gives "".
std::string braxtelGenreName(int number) {
    if (number < 0) return {};
    size_t start = 0;
    for (int i = 0; i < number; ++i) {
        start = kGenres.find('|', start);
        if (start == std::string_view::npos) return {};
        ++start;
    }
    size_t end = kGenres.find('|', start);
    return std::string(kGenres.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string readTagField(const std::string& fileName, TagField field) {
    const FieldPlace place = placeOf(field);
    auto tag = lastBytes(fileName);
    if (!tag || std::string_view(tag->data(), 3) != "TAG") return place.fallback;
    if (field == TagField::Genre) {
        // The byte is read unsigned, so values 128 to 255 give numbers above 124 and thus the
        // fallback, never a negative number.
        std::string name = braxtelGenreName(static_cast<unsigned char>((*tag)[place.offset]));
        return name.empty() ? place.fallback : name;
    }
    // After the trim the bytes go through text::fromWindows1252. NUL padding inside the field is
    // not removed, only spaces at the ends.
    return text::fromWindows1252(trimSpaces(std::string_view(tag->data() + place.offset, place.length)));
}

}  // namespace zorbel::remote
