/*
 * Holds the process-wide screen, window-surface, window-writer and foreground-window providers in
 * one lazily built record under a single mutex. Each query uses its provider when one is installed
 * and otherwise falls back: to a virtual screen bitmap made on first request, to a null window
 * surface, or to foreground window 0.
 */
#include "platform/gdi/surfaces.hpp"

#include <mutex>

namespace zorbel::gdi {

namespace {

struct Providers {
    std::mutex mutex;
    ScreenProvider screen;
    WindowSurfaceProvider window;
    WindowSurfaceWriter windowWriter;
    ForegroundWindowProvider foreground;
    std::shared_ptr<Bitmap> virtualScreen;
    int32_t screenWidth = 1024;
    int32_t screenHeight = 768;
};

Providers& providers() {
    static Providers p;
    return p;
}

}  // namespace

std::shared_ptr<Bitmap> screenSurface() {
    Providers& p = providers();
    std::lock_guard lock(p.mutex);
    // The screen provider runs with the lock held, so it must not call back into these functions.
    if (p.screen) return p.screen();
    if (!p.virtualScreen) p.virtualScreen = Bitmap::create(p.screenWidth, p.screenHeight, 32);
    return p.virtualScreen;
}

void setScreenProvider(ScreenProvider provider) {
    Providers& p = providers();
    std::lock_guard lock(p.mutex);
    p.screen = std::move(provider);
}

void setVirtualScreenSize(int32_t width, int32_t height) {
    Providers& p = providers();
    std::lock_guard lock(p.mutex);
    p.screenWidth = width, p.screenHeight = height;
    // Dropping the bitmap makes the next screenSurface build one at the new size, while callers
    // still holding the old one keep it.
    p.virtualScreen.reset();
}

std::shared_ptr<Bitmap> windowSurface(HWND window) {
    Providers& p = providers();
    std::lock_guard lock(p.mutex);
    return p.window ? p.window(window) : nullptr;
}

void setWindowSurfaceProvider(WindowSurfaceProvider provider) {
    Providers& p = providers();
    std::lock_guard lock(p.mutex);
    p.window = std::move(provider);
}

void writeWindowSurface(HWND window, const Bitmap& pixels) {
    WindowSurfaceWriter writer;
    {
        Providers& p = providers();
        std::lock_guard lock(p.mutex);
        // The writer is copied out and run after the lock is released, so it may call back into
        // these functions.
        writer = p.windowWriter;
    }
    if (writer) writer(window, pixels);
}

void setWindowSurfaceWriter(WindowSurfaceWriter writer) {
    Providers& p = providers();
    std::lock_guard lock(p.mutex);
    p.windowWriter = std::move(writer);
}

HWND foregroundWindow() {
    Providers& p = providers();
    std::lock_guard lock(p.mutex);
    return p.foreground ? p.foreground() : 0;
}

void setForegroundWindowProvider(ForegroundWindowProvider provider) {
    Providers& p = providers();
    std::lock_guard lock(p.mutex);
    p.foreground = std::move(provider);
}

}  // namespace zorbel::gdi
