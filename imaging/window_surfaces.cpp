/*
 * Gives the graphics layer two callbacks for window contexts. One copies a window's current pixels
 * into a fresh 32-bit bitmap; the other writes a bitmap's pixels back into the window. Both look
 * up the window's surface anew on every call and quietly do nothing when the window is gone.
 */
#include "imaging/window_surfaces.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "frame/error.hpp"
#include "platform/gdi/surfaces.hpp"
#include "platform/window/window.hpp"
#include "platform/window/window_state.hpp"

namespace zorbel::imaging {

namespace {

// Every written-back pixel gets its fourth byte set to 0xFF, so the window receives it opaque
// whatever the drawing left there.
constexpr uint32_t kOpaque = 0xFF000000u;

std::shared_ptr<window::Surface> surfaceOfWindow(gdi::HWND handle) {
    if (!window::isWindow(handle)) return nullptr;
    try {
        return window::windowSurface(handle);
    } catch (const Error&) {
        return nullptr;  // the window went in between
    }
}

// A 32-bit top-down copy of the window's pixels (both store blue, green, red, then one byte).
std::shared_ptr<gdi::Bitmap> copyOfWindowPixels(gdi::HWND handle) {
    auto surface = surfaceOfWindow(handle);
    // An empty window yields null rather than a zero-sized bitmap.
    if (!surface || surface->width() == 0 || surface->height() == 0) return nullptr;
    auto pixels = gdi::Bitmap::create(surface->width(), surface->height(), 32, true);
    if (!pixels) return nullptr;
    for (int32_t y = 0; y < surface->height(); ++y)
        std::memcpy(pixels->row(y), surface->row(y), surface->strideBytes());
    return pixels;
}

void writeBackWindowPixels(gdi::HWND handle, const gdi::Bitmap& pixels) {
    auto surface = surfaceOfWindow(handle);
    if (!surface || pixels.bitCount() != 32) return;
    // Only the overlap of the two sizes is written; bitmaps of any other depth are ignored.
    const int32_t width = std::min(surface->width(), pixels.width());
    const int32_t height = std::min(surface->height(), pixels.height());
    for (int32_t y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(pixels.row(y));
        uint32_t* to = surface->row(y);
        for (int32_t x = 0; x < width; ++x) to[x] = from[x] | kOpaque;
    }
}

}  // namespace

void connectWindowSurfaces() {
    static std::once_flag connected;
    // call_once registers both callbacks a single time, even when several threads connect at once.
    std::call_once(connected, [] {
        gdi::setWindowSurfaceProvider(copyOfWindowPixels);
        gdi::setWindowSurfaceWriter(writeBackWindowPixels);
    });
}

}  // namespace zorbel::imaging
