/*
 * Parses the text of a cue sheet line by line into a CueSheet of one binary file and consecutively
 * numbered tracks. readCueSheet splits the text into lines, strips a carriage return and a leading
 * UTF-8 mark, and hands each line to CueParser, which acts on FILE, TRACK, INDEX and PREGAP and
 * ignores every other command. Errors are thrown as CueError from any depth and caught once in
 * readCueSheet, which prefixes the line number. A track is held in current_ while its indexes
 * arrive, and is checked against the previous track when the next TRACK or finish() closes it;
 * finish() also requires a file and at least one track.
 */
#include "platform/cd/cue_sheet.hpp"

#include <algorithm>
#include <cctype>

#include "platform/cd/toc.hpp"

namespace zorbel::cd {
namespace {

struct CueError {
    std::string message;
};

std::string upper(std::string_view word) {
    std::string result(word);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// The words of a line; a quoted word may hold blanks and ends at the next quote.
std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at >= line.size()) break;
        if (line[at] == '"') {
            const size_t close = line.find('"', at + 1);
            // An opening quote without a closing one is an error; "" yields an empty word.
            if (close == std::string_view::npos) throw CueError{"unterminated quote"};
            // The quotes themselves are dropped; a quote inside an unquoted word stays part of it.
            words.emplace_back(line.substr(at + 1, close - at - 1));
            at = close + 1;
        } else {
            size_t end = at;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
            words.emplace_back(line.substr(at, end - at));
            at = end;
        }
    }
    return words;
}

uint32_t number(const std::string& word, uint32_t maximum, const char* what) {
    // At most three digits keeps stoul in range and the value at most 999 before the maximum is
    // checked.
    if (word.empty() || word.size() > 3 || !std::all_of(word.begin(), word.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        throw CueError{std::string("bad ") + what + " \"" + word + "\""};
    const uint32_t value = static_cast<uint32_t>(std::stoul(word));
    if (value > maximum) throw CueError{std::string(what) + " " + word + " out of range"};
    return value;
}

// "mm:ss:ff" as frames.
uint32_t msf(const std::string& word) {
    const size_t first = word.find(':');
    // Exactly two colons are required, so "1:2" and "1:2:3:4" both fail.
    const size_t second = first == std::string::npos ? first : word.find(':', first + 1);
    if (second == std::string::npos || word.find(':', second + 1) != std::string::npos)
        throw CueError{"bad time \"" + word + "\", expected mm:ss:ff"};
    const uint32_t minutes = number(word.substr(0, first), 99, "minutes");
    const uint32_t seconds = number(word.substr(first + 1, second - first - 1), 59, "seconds");
    const uint32_t frames = number(word.substr(second + 1), kFramesPerSecond - 1, "frames");
    // "01:02:03" gives (1 * 60 + 2) * kFramesPerSecond + 3 frames.
    return (minutes * 60 + seconds) * kFramesPerSecond + frames;
}

void expectWords(const std::vector<std::string>& words, size_t count) {
    // words[0] always exists here, since line() returns on an empty line before dispatching.
    if (words.size() != count) throw CueError{words[0] + " takes " + std::to_string(count - 1) + " arguments"};
}

class CueParser {
public:
    void line(std::string_view text) {
        std::vector<std::string> words = splitWords(text);
        if (words.empty()) return;
        const std::string command = upper(words[0]);
        // Commands match in any case; commands other than these four are skipped without error.
        if (command == "FILE") file(words);
        else if (command == "TRACK") track(words);
        else if (command == "INDEX") index(words);
        else if (command == "PREGAP") pregap(words);
    }

    CueSheet finish() {
        closeTrack();
        if (sheet_.binFile.empty()) throw CueError{"no FILE line"};
        if (sheet_.tracks.empty()) throw CueError{"no TRACK line"};
        return std::move(sheet_);
    }

private:
    void file(const std::vector<std::string>& words) {
        expectWords(words, 3);
        // A second FILE is an error, so every track lies in one binary file.
        if (!sheet_.binFile.empty()) throw CueError{"more than one FILE"};
        if (upper(words[2]) != "BINARY") throw CueError{"FILE type " + words[2] + " is not BINARY"};
        if (words[1].empty()) throw CueError{"FILE without a name"};
        sheet_.binFile = words[1];
    }

    void track(const std::vector<std::string>& words) {
        expectWords(words, 3);
        if (sheet_.binFile.empty()) throw CueError{"TRACK before FILE"};
        // The previous track is closed and checked before the new one is read.
        closeTrack();
        CueTrack next;
        next.number = static_cast<int>(number(words[1], kMaxTracks, "track number"));
        if (next.number == 0) throw CueError{"track number 0"};
        // Numbers must rise by one from the first track, which may start at any number from 1.
        if (!sheet_.tracks.empty() && next.number != sheet_.tracks.back().number + 1)
            throw CueError{"track " + words[1] + " does not follow track " + std::to_string(sheet_.tracks.back().number)};
        const std::string type = upper(words[2]);
        // The two data modes mark a track as not audio; AUDIO leaves the track's default.
        if (type == "MODE1/2352" || type == "MODE2/2352") next.audio = false;
        else if (type != "AUDIO") throw CueError{"track type " + words[2] + " is not AUDIO, MODE1/2352 or MODE2/2352"};
        current_ = next;
        // -1 means no index yet, which pregap() relies on to accept a PREGAP.
        lastIndexNumber_ = -1;
    }

    void index(const std::vector<std::string>& words) {
        expectWords(words, 3);
        if (!current_) throw CueError{"INDEX outside a track"};
        const int indexNumber = static_cast<int>(number(words[1], 99, "index number"));
        const uint32_t sector = msf(words[2]);
        // Index numbers must strictly rise and their times must not fall.
        if (indexNumber <= lastIndexNumber_) throw CueError{"index " + words[1] + " out of order"};
        if (lastIndexNumber_ >= 0 && sector < current_->lastIndex) throw CueError{"index " + words[1] + " goes backwards"};
        if (indexNumber == 0) current_->index0 = sector;
        else if (indexNumber == 1) current_->index1 = sector;
        else if (lastIndexNumber_ < 1) throw CueError{"index " + words[1] + " before INDEX 01"};
        // lastIndex ends up as the track's latest index, which the next track's overlap check
        // uses.
        current_->lastIndex = sector;
        lastIndexNumber_ = indexNumber;
    }

    void pregap(const std::vector<std::string>& words) {
        expectWords(words, 2);
        // PREGAP is accepted only between a TRACK and that track's first INDEX.
        if (!current_ || lastIndexNumber_ >= 0) throw CueError{"PREGAP must come after TRACK and before its indexes"};
        current_->pregap = msf(words[1]);
    }

    void closeTrack() {
        if (!current_) return;
        if (lastIndexNumber_ < 1) throw CueError{"track " + std::to_string(current_->number) + " has no INDEX 01"};
        if (!sheet_.tracks.empty()) {
            const CueTrack& previous = sheet_.tracks.back();
            // A track may not begin before the previous track's last index, and its INDEX 01 must
            // be strictly later than the previous INDEX 01.
            if (current_->firstSector() < previous.lastIndex || current_->index1 <= previous.index1)
                throw CueError{"track " + std::to_string(current_->number) + " overlaps track " +
                               std::to_string(previous.number)};
        }
        sheet_.tracks.push_back(*current_);
        current_.reset();
    }

    CueSheet sheet_;
    std::optional<CueTrack> current_;
    int lastIndexNumber_ = -1;
};

}  // namespace

CueReading readCueSheet(std::string_view text) {
    // The size is checked before any parsing.
    if (text.size() > kMaxCueSheetBytes) return {std::nullopt, "cue sheet larger than 1 MiB"};
    CueParser parser;
    size_t lineNumber = 0;
    try {
        size_t at = 0;
        while (at < text.size()) {
            ++lineNumber;
            size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(at, end - at);
            // Handles CRLF line ends.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // The UTF-8 mark is stripped only at the start of the first line.
            if (lineNumber == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);  // UTF-8 mark
            parser.line(line);
            at = end + 1;
        }
        // Zeroed so errors from finish() carry no line prefix.
        lineNumber = 0;
        return {parser.finish(), ""};
    } catch (const CueError& error) {
        const std::string where = lineNumber ? "line " + std::to_string(lineNumber) + ": " : "";
        return {std::nullopt, where + error.message};
    }
}

}  // namespace zorbel::cd
