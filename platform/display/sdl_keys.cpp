/*
 * Maps an SDL key symbol to a classic virtual-key code: letters, digits and F1–F12 by their offset
 * from the start of their range, a small fixed table for a few named keys, and 0 for every other
 * key.
 */
#include "platform/display/sdl_keys.hpp"

#include <SDL.h>

#include <utility>

namespace zorbel::display {

namespace {

constexpr std::pair<SDL_Keycode, uint32_t> kNamedKeys[] = {
    {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},      {SDLK_RETURN, 0x0D}, {SDLK_ESCAPE, 0x1B}, {SDLK_SPACE, 0x20},
    {SDLK_PAGEUP, 0x21},    {SDLK_PAGEDOWN, 0x22}, {SDLK_END, 0x23},    {SDLK_HOME, 0x24},   {SDLK_LEFT, 0x25},
    {SDLK_UP, 0x26},        {SDLK_RIGHT, 0x27},    {SDLK_DOWN, 0x28},   {SDLK_INSERT, 0x2D}, {SDLK_DELETE, 0x2E},
};

}  // namespace

uint32_t virtualKeyOf(int32_t sdlKey) {
    // Letters always come out upper-case: SDLK_c is two past SDLK_a, so it yields 'A' + 2, which
    // is 'C'.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return static_cast<uint32_t>('A' + (sdlKey - SDLK_a));
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return static_cast<uint32_t>('0' + (sdlKey - SDLK_0));
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return static_cast<uint32_t>(0x70 + (sdlKey - SDLK_F1));
    for (const auto& [key, code] : kNamedKeys)
        if (key == sdlKey) return code;
    return 0;
}

}  // namespace zorbel::display
