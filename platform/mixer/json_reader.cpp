/*
 * Parses a JSON text by recursive descent into a Value tree in which each value records the line
 * and column where it starts. Parser reads a string_view one byte at a time through next(), the
 * only step that advances the position and keeps the line and column in step with it. The first
 * error throws a Failure holding the current place and a reason, and parse() turns that into a
 * ParseError. Containers check their nesting depth on entry, so a document nested too deeply is
 * refused before the recursion goes further.
 */
#include "platform/mixer/json_reader.hpp"

#include "frame/text.hpp"

namespace zorbel::mixerapi::json {

namespace {

// Thrown internally so any parse step can abandon the whole document; only parse() catches it.
struct Failure {
    ParseError error;
};

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // The root may be any value, not only an object or list; whitespace around it is allowed, but
    // any other byte after it is refused.
    Value document() {
        skipSpace();
        Value value = parseValue(0);
        skipSpace();
        if (pos_ < text_.size()) fail("unexpected text after the end of the document");
        return value;
    }

private:
    // The place is that of the next unread byte, so most errors point at the offending character,
    // not at the start of the value.
    [[noreturn]] void fail(std::string reason) const { throw Failure{{place(), std::move(reason)}}; }

    Place place() const { return place_; }
    bool atEnd() const { return pos_ >= text_.size(); }
    // At the end peek() yields '\0', which matches none of the characters the callers test for, so
    // they fall into their error branch instead of reading past the text.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    // Columns count bytes, so a multibyte UTF-8 character moves the column by more than one; a
    // newline moves to the next line and resets the column to 1.
    char next() {
        if (atEnd()) fail("unexpected end of the document");
        const char c = text_[pos_++];
        if (c == '\n') {
            ++place_.line;
            place_.column = 1;
        } else {
            ++place_.column;
        }
        return c;
    }
    void expect(char c, const char* what) {
        if (peek() != c) fail(std::string("expected ") + what);
        next();
    }
    // Only the four JSON whitespace bytes are skipped.
    void skipSpace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) next();
    }

    // The place is taken before any byte is consumed, so a value's place is where it begins. The
    // depth counts enclosing containers: the root is parsed at 0 and each container passes depth +
    // 1 to enter().
    Value parseValue(size_t depth) {
        Value value;
        value.place = place();
        switch (peek()) {
            case '{': value.data = parseObject(depth + 1); break;
            case '[': value.data = parseArray(depth + 1); break;
            case '"': value.data = parseString(); break;
            // The comma operator matches the whole word first and only then stores the value, so
            // "tru" or "trux" fails inside literal().
            case 't': literal("true"), value.data = true; break;
            case 'f': literal("false"), value.data = false; break;
            case 'n': literal("null"), value.data = Null{}; break;
            default:
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                    parseNumber(value);
                } else if (atEnd()) {
                    fail("unexpected end of the document");
                } else {
                    fail("expected a value");
                }
        }
        return value;
    }

    void literal(std::string_view word) {
        for (char c : word) {
            if (peek() != c) fail("expected a value");
            next();
        }
    }

    // With kMaxDepth at 64, sixty-four nested containers are accepted and the sixty-fifth is
    // refused.
    void enter(size_t depth) const {
        if (depth > kMaxDepth) fail("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    }

    Members parseObject(size_t depth) {
        enter(depth);
        next();  // {
        Members members;
        skipSpace();
        if (peek() == '}') {
            next();
            return members;
        }
        for (;;) {
            skipSpace();
            if (peek() != '"') fail("expected a field name in quotes");
            const Place namePlace = place();
            std::string name = parseString();
            // Names are compared after unescaping, so the same name written with and without
            // escapes counts as a repeat; the error points at the start of the second occurrence.
            for (const Member& member : members) {
                if (member.name == name) throw Failure{{namePlace, "field \"" + name + "\" appears twice"}};
            }
            skipSpace();
            expect(':', "':' after a field name");
            skipSpace();
            members.push_back(Member{std::move(name), parseValue(depth)});
            skipSpace();
            // A comma must be followed by another member, so a trailing comma before '}' fails
            // with "expected a field name in quotes".
            if (peek() == ',') {
                next();
                continue;
            }
            expect('}', "',' or '}' in an object");
            return members;
        }
    }

    std::vector<Value> parseArray(size_t depth) {
        enter(depth);
        next();  // [
        std::vector<Value> items;
        skipSpace();
        if (peek() == ']') {
            next();
            return items;
        }
        for (;;) {
            skipSpace();
            items.push_back(parseValue(depth));
            skipSpace();
            // A trailing comma before ']' reaches parseValue and fails with "expected a value".
            if (peek() == ',') {
                next();
                continue;
            }
            expect(']', "',' or ']' in a list");
            return items;
        }
    }

    // Reads exactly four hex digits of either case, four bits each, so 00e9 gives 0xE9; running
    // out of text fails in next().
    uint32_t hexQuad() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = next();
            value <<= 4;
            if (c >= '0' && c <= '9') value |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') value |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') value |= static_cast<uint32_t>(c - 'A' + 10);
            else fail("bad \\u escape");
        }
        return value;
    }

    char32_t unicodeEscape() {
        uint32_t unit = hexQuad();
        if (unit >= 0xDC00 && unit <= 0xDFFF) fail("lone low surrogate in a \\u escape");
        if (unit < 0xD800 || unit > 0xDBFF) return unit;
        if (peek() != '\\') fail("high surrogate without its low surrogate");
        next();
        if (peek() != 'u') fail("high surrogate without its low surrogate");
        next();
        const uint32_t low = hexQuad();
        if (low < 0xDC00 || low > 0xDFFF) fail("high surrogate without its low surrogate");
        return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }

    std::string parseString() {
        next();  // "
        std::string out;
        for (;;) {
            if (atEnd()) fail("text without its closing quote");
            const char c = next();
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) fail("control character inside a text");
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = next();
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': text::appendUtf8(out, unicodeEscape()); break;
                default: fail("bad escape in a text");
            }
        }
    }

    // Follows the JSON number grammar: an optional minus but no plus, no leading zeros, and at
    // least one digit after a decimal point and in an exponent. Only the integer digits are
    // accumulated; a fraction or an exponent turns the whole number into a Fraction without a
    // value.
    void parseNumber(Value& value) {
        bool negative = false;
        if (peek() == '-') {
            negative = true;
            next();
        }
        if (!(peek() >= '0' && peek() <= '9')) fail("expected a digit");
        if (peek() == '0') {
            next();
            if (peek() >= '0' && peek() <= '9') fail("number with a leading zero");
        }
        // Magnitudes up to 2^63 are kept exactly; larger ones only marked.
        uint64_t magnitude = 0;
        bool tooBig = false;
        while (peek() >= '0' && peek() <= '9') {
            const auto digit = static_cast<uint64_t>(next() - '0');
            // Checks before multiplying that magnitude * 10 + digit fits in 64 bits; once it is
            // too big, the remaining digits are still consumed but no longer added.
            if (magnitude > (UINT64_MAX - digit) / 10) tooBig = true;
            else magnitude = magnitude * 10 + digit;
        }
        bool fraction = false;
        if (peek() == '.') {
            fraction = true;
            next();
            if (!(peek() >= '0' && peek() <= '9')) fail("expected a digit after the decimal point");
            while (peek() >= '0' && peek() <= '9') next();
        }
        if (peek() == 'e' || peek() == 'E') {
            fraction = true;
            next();
            if (peek() == '+' || peek() == '-') next();
            if (!(peek() >= '0' && peek() <= '9')) fail("expected a digit in the exponent");
            while (peek() >= '0' && peek() <= '9') next();
        }
        if (fraction) {
            value.data = Fraction{};
            return;
        }
        // Two's complement has one more negative value, so -9223372036854775808 (2^63) is accepted
        // while 9223372036854775808 is marked out of range.
        const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
        Integer integer;
        if (tooBig || magnitude > limit) {
            integer.outOfRange = true;
        } else {
            // Negating in unsigned arithmetic avoids signed overflow for 2^63: 0 - 2^63 wraps to
            // 2^63, which taken modulo 2^64 is INT64_MIN.
            integer.value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
        }
        value.data = integer;
    }

    std::string_view text_;
    size_t pos_ = 0;
    Place place_;
};

}  // namespace

// The cases follow the order of the alternatives in Value::data, so that order and this switch
// must change together; Members, the last alternative, falls into default.
const char* Value::kindName() const {
    switch (data.index()) {
        case 0: return "null";
        case 1: return "a Boolean";
        case 2: return "an integer";
        case 3: return "a number with a fraction";
        case 4: return "a text";
        case 5: return "a list";
        default: return "an object";
    }
}

std::variant<Value, ParseError> parse(std::string_view text) {
    if (text.size() > kMaxInput) return ParseError{{1, 1}, "larger than " + std::to_string(kMaxInput) + " bytes"};
    // Only Failure is caught here; any other exception leaves parse().
    try {
        return Parser(text).document();
    } catch (const Failure& failure) {
        return failure.error;
    }
}

}  // namespace zorbel::mixerapi::json
