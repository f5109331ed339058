// The MP3 encoder program's command line: switches first, the source always last.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "apps/zorbel-mp3enc/options.hpp"

namespace zorbel::mp3enc {
namespace {

// Each case is parsed on its own. Switches match without regard to case, a later bit rate replaces
// an earlier one, and the final argument is always the source, even when it starts with a dash. So
// a lone "-MONO" is a source name, not the mono switch.
TEST(Mp3EncOptions, SwitchesAndTheSource) {
    struct Case {
        std::vector<std::string> arguments;
        int bitRate;
        bool mono;
        std::string source;
    };
    const Case cases[] = {
        {{"-128", "-QUIT", "a.wav"}, 128, false, "a.wav"},
        {{"-64", "-MONO", "-QUIT", "-x.wav"}, 64, true, "-x.wav"},  // the last argument is the source
        {{"-mono", "-quit", "-320", "f"}, 320, true, "f"},
        {{"a.wav"}, kDefaultBitRate, false, "a.wav"},
        {{"-MONO"}, kDefaultBitRate, false, "-MONO"},
        {{"-32", "-48", "two words\n.wav"}, 48, false, "two words\n.wav"},
    };
    for (const Case& c : cases) {
        auto parsed = parseOptions(c.arguments);
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << c.source;
        const Options& options = std::get<Options>(parsed);
        EXPECT_EQ(options.bitRate, c.bitRate) << c.source;
        EXPECT_EQ(options.mono, c.mono) << c.source;
        EXPECT_EQ(options.source, c.source);
    }
}

// Every list here must come back as a UsageError rather than Options: nothing at all, an empty
// source, rates the parser refuses (129, 0, a number too long to fit, a suffix), an unknown
// switch, a bare dash, or a second plain argument before the source.
TEST(Mp3EncOptions, BadCommandLinesAreUsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {""},
        {"-129", "f"},
        {"-0", "f"},
        {"-99999999999999999999", "f"},
        {"-128k", "f"},
        {"-FAST", "f"},
        {"-", "f"},
        {"other.wav", "f"},  // only one source
    };
    for (const auto& arguments : cases) {
        auto parsed = parseOptions(arguments);
        EXPECT_TRUE(std::holds_alternative<UsageError>(parsed)) << (arguments.empty() ? "" : arguments.front());
    }
}

}  // namespace
}  // namespace zorbel::mp3enc
