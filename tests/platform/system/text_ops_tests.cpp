/*
 * Checks the text helpers on fixed inputs. Cutting at a NUL byte keeps what comes before it. Cuts
 * count UTF-8 code points rather than bytes, and a negative count raises kInvalidCall. Taking a
 * first word splits only on spaces, and splitting text honours a multi-byte separator and an
 * optional quote character that keeps separators inside a part and is itself dropped.
 */
#include "platform/system/text_ops.hpp"

#include <gtest/gtest.h>

#include "frame/error.hpp"

namespace zorbel::system {
namespace {

using namespace std::string_literals;
using Parts = std::vector<std::string>;

TEST(TextOps, NulCut) {
    // The std::string literal keeps the embedded NUL; a plain char pointer would end at it and
    // nulCut would never see the garbage.
    EXPECT_EQ(nulCut("name\0garbage"s), "name");
    EXPECT_EQ(nulCut("\0"s), "");
    // With no NUL byte present the whole text comes back.
    EXPECT_EQ(nulCut("whole"), "whole");
}

TEST(TextOps, CutsCountCodePoints) {
    // Nine bytes but six code points: Ä takes two bytes and € takes three.
    const std::string text = "\xC3\x84pfel\xE2\x82\xAC";  // "Äpfel€"
    // One cut from the left removes both bytes of Ä, not a single byte.
    EXPECT_EQ(cutLeftChars(text, 1), "pfel\xE2\x82\xAC");
    EXPECT_EQ(cutRightChars(text, 1), "\xC3\x84pfel");
    EXPECT_EQ(cutRightChars("song.mp3", 4), "song");
    EXPECT_EQ(cutLeftChars(text, 0), text);
    // A count past the end gives an empty result rather than an error.
    EXPECT_EQ(cutLeftChars(text, 99), "");
    EXPECT_EQ(cutRightChars(text, 6), "");
    // Both cut functions share one signature, so they run as plain function pointers; ADD_FAILURE
    // is reached only when no exception is thrown.
    for (auto cut : {cutLeftChars, cutRightChars}) {
        try {
            cut("abc", -1);
            ADD_FAILURE() << "negative count accepted";
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), err::kInvalidCall);
        }
    }
}

TEST(TextOps, Words) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"0 0 0", "0", "0 0"},
        {"  12   34 56", "12", "34 56"},
        {"single", "single", ""},
        {"", "", ""},
        {"   ", "", ""},
        {"tab\tis part", "tab\tis", "part"},
    };
    // Leading spaces and the run of spaces after the first word are skipped, but later gaps stay,
    // so "  12   34 56" leaves "34 56"; a tab does not separate words.
    for (const auto& [text, first, rest] : cases) {
        EXPECT_EQ(firstWord(text), first) << text;
        EXPECT_EQ(dropFirstWord(text), rest) << text;
    }
}

TEST(TextOps, SplitKeepsQuotedPartsWhole) {
    struct Case {
        const char* text;
        const char* separator;
        const char* quote;
        Parts expected;
    };
    // Trailing and doubled separators give empty parts, as in "1;;3;" giving four parts. Quote
    // characters are removed and may sit mid-part ("x\"y;z\"w" becomes "xy;zw"), and an unclosed
    // quote runs to the end. An empty quote turns quoting off, an empty separator keeps the text
    // whole, and empty text gives no parts at all.
    const Case cases[] = {
        {"mp3:wav:mid", ":", "\"", {"mp3", "wav", "mid"}},
        {"a:\"b:c\":d", ":", "\"", {"a", "b:c", "d"}},
        {"1;;3;", ";", "\"", {"1", "", "3", ""}},
        {"x\"y;z\"w;v", ";", "\"", {"xy;zw", "v"}},
        {"\"open;end", ";", "\"", {"open;end"}},
        {"a<>b<>c", "<>", "", {"a", "b", "c"}},
        {"a:\"b:c\"", ":", "", {"a", "\"b", "c\""}},
        {"whole", "", "\"", {"whole"}},
        {"", ":", "\"", {}},
        {"'a|b'|c", "|", "'", {"a|b", "c"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitText(c.text, c.separator, c.quote), c.expected) << c.text;
}

}  // namespace
}  // namespace zorbel::system
