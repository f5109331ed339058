#pragma once
// Splitting a command string into words: blanks (spaces, tabs, line ends) separate words, a
// word in double quotes keeps its blanks (the quotes are not part of it), and words are
// compared without regard to letter case by the interpreter.

#include <string>
#include <string_view>
#include <vector>

#include "platform/mci/device.hpp"

namespace zorbel::mci {

// Longest command string taken; a longer one fails with the parameter overflow error.
inline constexpr size_t kMaxCommandLength = 16384;

// The words of the command, or an error: 267 for a string without words, 294 for an
// unterminated quote, 268 for a string over kMaxCommandLength.
ErrorNumber splitWords(std::string_view command, std::vector<std::string>& words);

// Whole decimal number without sign in 0 .. max; false for anything else.
bool parseCount(std::string_view word, int64_t max, int64_t& value);

}  // namespace zorbel::mci
