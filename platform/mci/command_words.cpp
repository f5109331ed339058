/*
 * Splits command strings into words and reads unsigned decimal counts for the interpreter.
 */
#include "platform/mci/command_words.hpp"

#include "platform/mci/errors.hpp"

namespace zorbel::mci {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

ErrorNumber splitWords(std::string_view command, std::vector<std::string>& words) {
    words.clear();
    if (command.size() > kMaxCommandLength) return kErrParamOverflow;
    size_t pos = 0;
    while (pos < command.size()) {
        if (isBlank(command[pos])) {
            ++pos;
            continue;
        }
        // A quote opens a word only at that word's start. A quote inside an unquoted word stays
        // part of it, and "" gives an empty word.
        if (command[pos] == '"') {
            const size_t close = command.find('"', pos + 1);
            if (close == std::string_view::npos) return kErrNoClosingQuote;
            words.emplace_back(command.substr(pos + 1, close - pos - 1));
            pos = close + 1;
            continue;
        }
        const size_t start = pos;
        while (pos < command.size() && !isBlank(command[pos])) ++pos;
        words.emplace_back(command.substr(start, pos - start));
    }
    // A command made only of blanks has no words.
    return words.empty() ? kErrMissingCommandString : kOk;
}

bool parseCount(std::string_view word, int64_t max, int64_t& value) {
    // Allowing at most 18 digits means result * 10 + 9 never overflows int64_t. Leading zeros are
    // accepted, so "007" gives 7.
    if (word.empty() || word.size() > 18) return false;
    int64_t result = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + (c - '0');
    }
    if (result > max) return false;
    value = result;
    return true;
}

}  // namespace zorbel::mci
