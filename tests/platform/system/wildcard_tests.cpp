/*
 * Checks wildcard matching, where * stands for any run and ? for exactly one code point, including
 * a two-byte one or an invalid byte. Letters are compared after case folding, which also folds
 * letters beyond ASCII. The whole name has to match, so "*a*b*c" fails on "xaybzcb". An empty
 * pattern, "*" and "*.*" match any name.
 */
#include "platform/system/wildcard.hpp"

#include <gtest/gtest.h>

namespace zorbel::system {
namespace {

TEST(Wildcard, MatchesStarAndQuestionMarkWithoutCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.mp3", "song.mp3", true},
        {"*.mp3", "SONG.MP3", true},
        {"*.MP3", "song.mp3", true},
        {"*.mp3", "song.mp3.bak", false},
        {"*.mp3", ".mp3", true},
        {"song.mp3", "song.mp3", true},
        {"song.mp3", "song.mp", false},
        {"s?ng.*", "sing.wav", true},
        {"s?ng.*", "sng.wav", false},
        {"?", "", false},
        {"?", "\xC3\x89", true},              // one code point, two bytes
        {"??", "\xC3\x89", false},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true},  // été / ÉTÉ
        {"\xC3\xA9*", "\xC3\xA8x", false},    // é does not match è
        {"*a*b*c", "xaybzc", true},
        {"*a*b*c", "xaybzcb", false},
        {"a*", "a", true},
        {"**", "", true},
        {"*.", "name", false},
        {"*x", "\xFF\xFEx", true},            // invalid bytes still count as characters
        {"", "anything", true},
        {"*", "anything", true},
        {"*.*", "no-dot", true},              // the classic pattern for every file
    };
    for (const Case& c : cases) {
        // A fresh pattern is built for each case, so no state carries over between names.
        EXPECT_EQ(WildcardPattern(c.pattern).matches(c.name), c.matches) << c.pattern << " vs " << c.name;
    }
}

TEST(Wildcard, FoldsCaseBeyondAscii) {
    EXPECT_EQ(foldCase("ABC-xyz"), "abc-xyz");
    // Each two-byte capital folds to its two-byte small letter.
    EXPECT_EQ(foldCase("\xC3\x84\xC3\x96\xC3\x9C"), "\xC3\xA4\xC3\xB6\xC3\xBC");  // ÄÖÜ -> äöü
}

}  // namespace
}  // namespace zorbel::system
