/*
 * Reads and changes the per-window records that requireWindow or WindowTable::find look up. Fields
 * are read and written under the record's mutex. Changes update the record first and release the
 * lock. Only then do they tell the presentation backend and call the window procedure, so handlers
 * see the new state and run without the lock held.
 */
#include "platform/window/window_state.hpp"

#include <algorithm>

#include "platform/window/messages.hpp"
#include "platform/window/presentation_backend.hpp"
#include "platform/window/window_table.hpp"

namespace zorbel::window {

using detail::requireWindow;

namespace {

// Copies the member out under the record's lock, so the caller gets a consistent snapshot and not
// a reference.
template <typename Field>
auto readField(WindowHandle window, const char* what, Field field) {
    auto record = requireWindow(window, what, false);
    std::lock_guard lock(record->mutex);
    return (*record).*field;
}

}  // namespace

std::string windowClassName(WindowHandle window) {
    return requireWindow(window, "windowClassName", false)->className;
}

std::string windowTitle(WindowHandle window) {
    return readField(window, "windowTitle", &detail::WindowRecord::title);
}

void setWindowTitle(WindowHandle window, std::string title) {
    auto record = requireWindow(window, "setWindowTitle", false);
    std::lock_guard lock(record->mutex);
    record->title = std::move(title);
}

WindowHandle windowParent(WindowHandle window) { return requireWindow(window, "windowParent", false)->parent; }

std::thread::id windowThread(WindowHandle window) { return requireWindow(window, "windowThread", false)->owner; }

// Uses find rather than requireWindow, so an unknown handle answers false instead of raising.
bool isWindowVisible(WindowHandle window) {
    auto record = detail::WindowTable::instance().find(window);
    if (!record) return false;
    std::lock_guard lock(record->mutex);
    return record->visible;
}

// When the flag already matches, or the window is being destroyed, nothing is sent and the current
// flag is returned. Otherwise the previous value is !visible. For example, showing a hidden window
// returns false.
bool showWindow(WindowHandle window, bool visible) {
    auto record = requireWindow(window, "showWindow", true);
    {
        std::lock_guard lock(record->mutex);
        if (record->visible == visible || record->destroying) return record->visible;
        record->visible = visible;
    }
    if (auto backend = presentationBackend()) backend->windowShown(window, visible);
    detail::callProc(*record, WM_SHOWWINDOW, visible ? 1 : 0, 0);
    if (visible) record->queue->invalidate(window);
    return !visible;
}

WindowRect windowRect(WindowHandle window) { return readField(window, "windowRect", &detail::WindowRecord::rect); }

// Adds each ancestor's offset. For example, a child at (10, 5) inside a top-level parent at (100,
// 50) gives (110, 55). The walk stops when find returns no record.
WindowRect windowScreenRect(WindowHandle window) {
    WindowRect rect = windowRect(window);
    WindowHandle parent = windowParent(window);
    // The parent is fixed at creation; one destroyed meanwhile ends the walk (its children go
    // with it).
    while (auto record = detail::WindowTable::instance().find(parent)) {
        std::lock_guard lock(record->mutex);
        rect.x += record->rect.x;
        rect.y += record->rect.y;
        parent = record->parent;
    }
    return rect;
}

// Sizes are clamped before comparing: width -5 becomes 0, so a request that differs only by an
// out-of-range size that clamps to the same value changes nothing and sends nothing. The surface
// is resized before the backend and WM_SIZE hear of it, so handlers draw into a surface of the new
// size.
void moveWindow(WindowHandle window, const WindowRect& rect) {
    auto record = requireWindow(window, "moveWindow", true);
    WindowRect next = rect;
    next.width = std::clamp(next.width, 0, kMaxSurfaceExtent);
    next.height = std::clamp(next.height, 0, kMaxSurfaceExtent);
    WindowRect previous;
    {
        std::lock_guard lock(record->mutex);
        previous = record->rect;
        record->rect = next;
    }
    if (previous == next) return;
    const bool moved = previous.x != next.x || previous.y != next.y;
    const bool resized = previous.width != next.width || previous.height != next.height;
    if (resized) record->surface->resize(next.width, next.height);
    if (auto backend = presentationBackend()) backend->windowMoved(window, next);
    if (moved) detail::callProc(*record, WM_MOVE, 0, makeLParam(next.x, next.y));
    if (resized) {
        detail::callProc(*record, WM_SIZE, 0, makeLParam(next.width, next.height));
        record->queue->invalidate(window);
    }
}

std::shared_ptr<Surface> windowSurface(WindowHandle window) {
    return requireWindow(window, "windowSurface", false)->surface;
}

// Allowed from any thread because it only marks the window on its queue.
void invalidateWindow(WindowHandle window) {
    auto record = requireWindow(window, "invalidateWindow", false);
    record->queue->invalidate(window);
}

}  // namespace zorbel::window
