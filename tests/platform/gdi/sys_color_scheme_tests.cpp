// The user's colour scheme in the registry over the built-in system colours.

#include <gtest/gtest.h>

#include "platform/gdi/sys_color_scheme.hpp"
#include "platform/gdi/sys_colors.hpp"
#include "platform/registry/registry.hpp"

namespace zorbel::gdi {
namespace {

using registry::Hive;
using registry::Value;

// Accepts exactly three whole numbers from 0 to 255 split by spaces or tabs, with blanks allowed
// around them; a component of 256, two or four components, a sign, letters, an empty text and a
// number too long for any integer all give no colour.
TEST(SysColorScheme, ParsesRgbTextsAndRejectsTheRest) {
    struct Case {
        const char* text;
        std::optional<ColorRef> expected;
    };
    const Case cases[] = {
        {"212 208 200", rgb(212, 208, 200)}, {"  0\t0 255 ", rgb(0, 0, 255)}, {"255 255 255", rgb(255, 255, 255)},
        {"256 0 0", std::nullopt},           {"1 2", std::nullopt},           {"1 2 3 4", std::nullopt},
        {"-1 2 3", std::nullopt},            {"a b c", std::nullopt},         {"", std::nullopt},
        {"99999999999999999999 0 0", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseSchemeColor(c.text), c.expected) << c.text;
}

TEST(SysColorScheme, RegistryValuesOverrideTheTableWhereSet) {
    // Index 15 is ButtonFace, 21 ButtonDkShadow, 5 Window and 22 ButtonLight, as the checks below
    // read them back.
    registry::writeValue(Hive::CurrentUser, kColorSchemeKey, "ButtonFace", Value::ofString("10 20 30"));
    registry::writeValue(Hive::CurrentUser, kColorSchemeKey, "ButtonDkShadow", Value::ofString("1 2 3"));
    registry::writeValue(Hive::CurrentUser, kColorSchemeKey, "Window", Value::ofString("not a colour"));
    registry::writeValue(Hive::CurrentUser, kColorSchemeKey, "ButtonLight", Value::ofDWord(7));
    resetSysColors();  // the scheme is read again at the next question
    EXPECT_EQ(getSysColor(15), rgb(10, 20, 30));
    EXPECT_EQ(getSysColor(21), rgb(1, 2, 3));
    // A colour with its top bit set names a system colour by its low bits, so 0x8000000F resolves
    // as index 15 and picks up the override.
    EXPECT_EQ(translateColor(0x8000000F), rgb(10, 20, 30));
    EXPECT_EQ(getSysColor(5), rgb(255, 255, 255)) << "an unusable text keeps the built-in colour";
    EXPECT_EQ(getSysColor(22), rgb(227, 227, 227)) << "a value that is no text keeps the built-in colour";

    // Deleting the key and resetting again brings ButtonFace back to its built-in 240,240,240 and
    // leaves no overrides behind for later tests.
    registry::deleteKey(Hive::CurrentUser, kColorSchemeKey);
    resetSysColors();
    EXPECT_EQ(getSysColor(15), rgb(240, 240, 240));
}

TEST(SysColorScheme, EveryIndexHasAClassicName) {
    EXPECT_EQ(sysColorSettingName(0), "Scrollbar");
    EXPECT_EQ(sysColorSettingName(15), "ButtonFace");
    EXPECT_EQ(sysColorSettingName(21), "ButtonDkShadow");
    EXPECT_EQ(sysColorSettingName(30), "MenuBar");
    // Past the last classic index, 30, and below zero the name is empty.
    EXPECT_EQ(sysColorSettingName(31), "");
    EXPECT_EQ(sysColorSettingName(-1), "");
}

}  // namespace
}  // namespace zorbel::gdi
