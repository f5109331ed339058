#pragma once
// Display-mode changes on an X display through the RandR extension: the primary (or first
// connected) output is set to one of its modes with the requested size and refresh rate. X
// does not change colour depth, so another depth is not supported. Displays without RandR
// (or not X at all) support no change.

#include <cstdint>

#include "platform/window/display_mode.hpp"

namespace zorbel::display {

// The classic result (DISP_CHANGE_*); the flags were checked already. On success `current`
// is the new mode.
int32_t changeXDisplayMode(const window::DisplayModeRequest& request, uint32_t flags, window::ScreenInfo& current);

}  // namespace zorbel::display
