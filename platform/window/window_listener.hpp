#pragma once
// This process's side of the published windows (internal to this folder): the set of windows
// it has published, their entries in the runtime folder and the thread that answers requests
// on the process's socket. Started by the first publication; it stops, and removes the
// process's entries and socket, when the process ends normally.

#include "platform/window/window_handle.hpp"

namespace zorbel::window::detail {

void publish(WindowHandle window);
// Removes the window's entry if it was published; cheap when nothing was ever published.
void withdraw(WindowHandle window);

}  // namespace zorbel::window::detail
