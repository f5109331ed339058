#pragma once
// Showing or hiding a window with an animation, with the classic flags. A presentation
// backend renders the effect over the duration on the display; off-screen there is nothing to
// watch, so the window takes its final state at once. Either way the window ends visible when
// it was to appear and hidden when it was to hide, whatever the effect flags say.

#include <cstdint>

#include "platform/window/window_handle.hpp"

namespace zorbel::window {

inline constexpr uint32_t AW_HOR_POSITIVE = 0x1;
inline constexpr uint32_t AW_HOR_NEGATIVE = 0x2;
inline constexpr uint32_t AW_VER_POSITIVE = 0x4;
inline constexpr uint32_t AW_VER_NEGATIVE = 0x8;
inline constexpr uint32_t AW_CENTER = 0x10;
inline constexpr uint32_t AW_HIDE = 0x10000;
inline constexpr uint32_t AW_ACTIVATE = 0x20000;
inline constexpr uint32_t AW_SLIDE = 0x40000;
inline constexpr uint32_t AW_BLEND = 0x80000;

// Owner thread. False (nothing done) for a window that does not exist, belongs to another
// thread, or already is in the state asked for.
bool animateWindow(WindowHandle window, uint32_t flags, int32_t durationMs);

}  // namespace zorbel::window
