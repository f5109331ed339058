#pragma once
// Showing the library's windows on a real display. When a display is there (DISPLAY or
// WAYLAND_DISPLAY set, and SDL's video starts on it) the SDL2 backend takes over: shown
// top-level windows become real windows, mouse clicks, keys and the window manager's close
// come back as window messages, and the screen's size, depth and refresh rate are the
// display's. Otherwise, or with ZORBEL_PRESENTATION=none, windows stay on the virtual screen.
//
// The backend belongs to the thread that starts it: it talks to the display only on that
// thread, while its message queue is pumped (windows of other threads are handed over through
// that queue).

namespace zorbel::display {

// Starts the backend once per process; true when it runs (now or from an earlier call).
bool startPresentation();

}  // namespace zorbel::display
