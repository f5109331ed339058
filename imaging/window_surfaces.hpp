#pragma once
// Connects window contexts of the graphics layer to the pixel surfaces of windows: getDC on a
// window hands out its pixels as last painted, and releaseDC puts what was drawn back into
// the window. Every member that draws into or reads from windows connects first; connecting
// again does nothing.

namespace zorbel::imaging {

void connectWindowSurfaces();

}  // namespace zorbel::imaging
