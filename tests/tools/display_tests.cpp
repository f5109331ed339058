// ToolsC's screen queries, display-mode change with its texts in both languages, the DirectX
// answers of a machine without the setup library, and window effects' final visibility.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gdi/contexts.hpp"
#include "platform/registry/registry.hpp"
#include "platform/window/owned_window.hpp"
#include "platform/window/screen.hpp"
#include "platform/window/window_state.hpp"
#include "tests/support/errors.hpp"
#include "tools/tools_c.hpp"

namespace zorbel::tools {
namespace {

// Each test starts from a 1280 x 1024, 16-bit, 60 Hz virtual screen. TearDown puts back 1024 x 768
// at 32 bits and clears the stored screen settings and LC_ALL, so later tests are not affected by
// a mode change or language.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { window::setVirtualScreen({1280, 1024, 16, 60}); }
    void TearDown() override {
        window::setVirtualScreen({1024, 768, 32, 60});
        registry::deleteKey(registry::Hive::CurrentUser, window::kScreenSettingsKey);
        unsetenv("LC_ALL");
    }
    Ref<ToolsC> tools = makeRef<ToolsC>();
};

TEST_F(DisplayTest, QueriesAnswerTheScreen) {
    const gdi::HDC memory = gdi::createCompatibleDC(0);
    // Both the screen context 0 and a memory context must report the virtual screen's values.
    for (int32_t dc : {0, static_cast<int32_t>(memory)}) {
        int32_t width = 0, height = 0;
        tools->GetDisplayResolution(width, height, dc);
        EXPECT_EQ(width, 1280);
        EXPECT_EQ(height, 1024);
        width = height = 0;
        tools->GetDesktopResolution(width, height, dc);
        EXPECT_EQ(width, 1280);
        EXPECT_EQ(height, 1024);
        EXPECT_EQ(tools->GetDisplayDepth(dc), 16);
        EXPECT_EQ(tools->GetDisplayFrequency(dc), 60);
    }
    gdi::deleteDC(memory);
    int32_t width = 5, height = 5;
    // The outputs start at 5, so reading 0 shows that an unknown context writes zeros rather than
    // leaving them unchanged.
    tools->GetDisplayResolution(width, height, 0x7FFFFFF0);
    EXPECT_EQ(width, 0) << "an unknown context answers nothing";
    EXPECT_EQ(tools->GetDisplayDepth(0x7FFFFFF0), 0);
}

TEST_F(DisplayTest, SetDisplayModeResultsAndTextsInBothLanguages) {
    struct Case {
        const char* name;
        int32_t width, height, bits, frequency, flags;
        bool result;
        const char* german;
        const char* english;
    };
    // The flag value of each row is named by its case: 2 tests a mode without setting it, 0x100000
    // is unknown, and 8 on its own is rejected as an invalid parameter.
    const Case cases[] = {
        {"all defaults", -1, -1, -1, -1, 0, true, "unchanged", "unchanged"},
        {"test a mode on offer", 1024, 768, -1, -1, 2, true, "unchanged", "unchanged"},
        {"test an impossible mode", 1025, 769, -1, -1, 2, false, "Der Grafikmodus wird nicht unterstützt.",
         "The graphics mode is not supported."},
        {"absurd values", 2000000000, 1, 32000, 99999, 0, false, "Der Grafikmodus wird nicht unterstützt.",
         "The graphics mode is not supported."},
        {"unknown flags", 800, 600, -1, -1, 0x100000, false, "Ein ungültiger Satz von Flags wurde angegeben.",
         "An invalid set of flags was passed in."},
        {"global alone", 800, 600, -1, -1, 8, false,
         "Ein ungültiger Parameter oder ein ungültiger Satz von Flags wurde angegeben.",
         "An invalid parameter was passed in. This can include an invalid flag or combination of flags."},
    };
    for (const char* language : {"de_DE.UTF-8", "en_GB.UTF-8"}) {
        setenv("LC_ALL", language, 1);
        // The language is taken from the first letter of LC_ALL.
        const bool german = language[0] == 'd';
        for (const Case& c : cases) {
            // restart starts true and text starts as "unchanged", so the checks show that restart
            // is always cleared and that success leaves text alone.
            bool restart = true;
            std::string text = "unchanged";
            EXPECT_EQ(tools->SetDisplayMode(c.width, c.height, c.bits, c.frequency, restart, text, c.flags), c.result)
                << c.name;
            EXPECT_EQ(text, german ? c.german : c.english) << c.name;
            EXPECT_FALSE(restart) << c.name;
        }
    }
    // Neither testing a mode nor any failure may change the virtual screen.
    EXPECT_EQ(window::screenInfo(), (window::ScreenInfo{1280, 1024, 16, 60})) << "tests and failures change nothing";
}

TEST_F(DisplayTest, SetDisplayModeChangesTheVirtualScreen) {
    bool restart = false;
    std::string text;
    EXPECT_TRUE(tools->SetDisplayMode(800, 600, 32, -1, restart, text, 0));
    int32_t width = 0, height = 0;
    tools->GetDisplayResolution(width, height, 0);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(tools->GetDisplayDepth(0), 32);
    // A depth of 32768 must raise kOverflow instead of returning false.
    EXPECT_EQ(testing::errorOf([&] { tools->SetDisplayMode(-1, -1, 32768, -1, restart, text, 0); }), err::kOverflow);
}

TEST_F(DisplayTest, DirectXIsNotThere) {
    // The outputs start at 9 to show that the call resets them to 0.
    int32_t major = 9, minor = 9;
    EXPECT_FALSE(tools->GetDirectXVersion(major, minor));
    EXPECT_EQ(major, 0);
    EXPECT_EQ(minor, 0);
    // The install answer must be an Integer Variant of 0, not false or an empty value.
    const Variant installed = tools->InstallDirectX(0, "", true, true);
    EXPECT_EQ(installed.type(), VarType::Integer);
    EXPECT_EQ(installed.toLong(), 0);
}

TEST_F(DisplayTest, WindowAnimateEndsInTheRightVisibility) {
    window::OwnedWindow target(window::WindowOptions{"AnimatedWindow", "", {0, 0, 50, 40}, window::kNoWindow, {}});
    const auto hwnd = static_cast<int32_t>(target.get());
    // Every effect, including none and all of them together, is combined with every direction.
    for (int32_t effect : {0x10, 0x40000, 0x80000, 0, 0x10 | 0x40000 | 0x80000}) {
        for (int32_t direction : {0, 1, 2, 4, 8, 1 | 2 | 4 | 8}) {
            tools->WindowAnimate(hwnd, true, effect, direction, 50);
            EXPECT_TRUE(window::isWindowVisible(target.get())) << effect << " " << direction;
            // Showing a window that is already shown must leave it visible.
            tools->WindowAnimate(hwnd, true, effect, direction, 50);
            EXPECT_TRUE(window::isWindowVisible(target.get())) << "already shown";
            // A negative duration still has to end with the window hidden.
            tools->WindowAnimate(hwnd, false, effect, direction, -5);
            EXPECT_FALSE(window::isWindowVisible(target.get())) << effect << " " << direction;
        }
    }
    // There are no expectations for the null and unknown handles; the calls only have to return
    // without throwing.
    tools->WindowAnimate(0, true, 0x80000, 0, 1000);
    tools->WindowAnimate(0x7FFFFFF0, false, 0x80000, 0, 1000);
}

}  // namespace
}  // namespace zorbel::tools
