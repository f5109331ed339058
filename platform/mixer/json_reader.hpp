#pragma once
// A small, strict JSON reader for the mixer layout file. Every read is bounds-checked; nesting
// deeper than kMaxDepth and texts longer than kMaxInput are refused with a clear error instead of
// exhausting the stack or memory. Integers are kept exactly (beyond 64 bits they are marked as
// out of range); numbers with a fraction or an exponent are not integers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zorbel::mixerapi::json {

inline constexpr size_t kMaxDepth = 64;
inline constexpr size_t kMaxInput = 1 << 20;

struct Place {
    size_t line = 1;
    size_t column = 1;
};

struct Value;
struct Member;
using Members = std::vector<Member>;

struct Integer {
    int64_t value = 0;
    bool outOfRange = false;  // beyond the 64-bit range
};
struct Fraction {};  // a number that is no integer; its value is of no interest here
struct Null {};

struct Value {
    Place place;
    std::variant<Null, bool, Integer, Fraction, std::string, std::vector<Value>, Members> data;

    const char* kindName() const;  // "null", "a Boolean", "an integer", ...
};

struct Member {
    std::string name;
    Value value;
};

struct ParseError {
    Place place;
    std::string reason;
};

// The value of a whole JSON text, or the first error in it.
std::variant<Value, ParseError> parse(std::string_view text);

}  // namespace zorbel::mixerapi::json
