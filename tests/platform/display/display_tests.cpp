// The presentation backend's start without a display, and the key codes it reports.
// (With a display, scripts/screenshots.sh shows the windows under Xvfb.)

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/display/presentation.hpp"
#include "platform/display/sdl_keys.hpp"
#include "platform/window/presentation_backend.hpp"
#include "platform/window/screen.hpp"

namespace zorbel::display {
namespace {

// With both display variables removed, startPresentation answers false every time it is asked. No
// backend gets installed, and screen information falls back to the virtual screen.
TEST(Presentation, WithoutADisplayWindowsStayOnTheVirtualScreen) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(startPresentation());
    EXPECT_FALSE(startPresentation()) << "asked again, the answer stays";
    EXPECT_EQ(window::presentationBackend(), nullptr);
    EXPECT_EQ(window::screenInfo(), window::virtualScreen());
}

// SDL key codes map to classic virtual key codes: letters map to their upper-case character and
// digits to their digit. Keys without a mapping, including the invalid code -1, give 0.
TEST(Presentation, KeysBecomeClassicVirtualKeyCodes) {
    struct Case {
        SDL_Keycode key;
        uint32_t code;
    };
    const Case cases[] = {{SDLK_ESCAPE, 0x1B}, {SDLK_RETURN, 0x0D}, {SDLK_a, 'A'}, {SDLK_z, 'Z'},
                          {SDLK_0, '0'},       {SDLK_9, '9'},       {SDLK_F1, 0x70}, {SDLK_F12, 0x7B},
                          {SDLK_LEFT, 0x25},   {SDLK_DOWN, 0x28},   {SDLK_SPACE, 0x20}, {SDLK_DELETE, 0x2E},
                          {SDLK_CAPSLOCK, 0},  {SDLK_VOLUMEUP, 0},  {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(virtualKeyOf(c.key), c.code) << c.key;
}

}  // namespace
}  // namespace zorbel::display
