/*
 * Mirrors top-level windows of the window layer onto real SDL windows and feeds SDL input back as
 * window messages. The window* notifications record each window's rect, title and pixels in
 * windows_ under mutex_, and hand their SDL calls to the display thread through
 * runOnDisplayThread. A hidden event window with a 10 ms timer drives pollEvents on that thread.
 * pollEvents turns clicks, keys, close, expose, move and size events into deliveries to the
 * matching window, and re-reads the screen when the display changes. present copies a window's
 * stored ARGB pixels into its SDL surface.
 */
#include "platform/display/sdl_backend.hpp"

#include <SDL.h>

#include <algorithm>

#include "frame/error.hpp"
#include "platform/display/sdl_keys.hpp"
#include "platform/display/xrandr_modes.hpp"
#include "platform/window/animate_window.hpp"
#include "platform/window/input.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/timer.hpp"
#include "platform/window/window.hpp"
#include "platform/window/window_state.hpp"

namespace zorbel::display {

namespace {

constexpr const char* kEventWindowClass = "ZorbelDisplayEvents";
constexpr uintptr_t kEventTimer = 1;
constexpr int64_t kEventIntervalMs = 10;
constexpr int32_t kDefaultRefresh = 60;

window::ScreenInfo readDisplayScreen() {
    window::ScreenInfo screen;
    SDL_DisplayMode mode;
    // When SDL cannot report the mode of display 0, the virtual screen's values are used.
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return window::virtualScreen();
    screen.width = mode.w;
    screen.height = mode.h;
    // A 32-bit pixel with an unused byte reports 24 bits of colour; screens count the byte.
    screen.bitsPerPixel =
        SDL_BYTESPERPIXEL(mode.format) == 4 ? 32 : static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format));
    // A refresh rate of 0 means SDL does not know it, so 60 is reported instead.
    screen.refreshRate = mode.refresh_rate > 0 ? mode.refresh_rate : kDefaultRefresh;
    return screen;
}

bool isTopLevel(window::WindowHandle handle) {
    // A handle that is no longer a window raises here and is treated as not top-level, so nothing
    // is mirrored for it.
    try {
        return window::windowParent(handle) == window::kNoWindow;
    } catch (const Error&) {
        return false;
    }
}

std::string titleOf(window::WindowHandle handle) {
    try {
        std::string title = window::windowTitle(handle);
        // An untitled window uses its class name as the real window's title.
        return title.empty() ? window::windowClassName(handle) : title;
    } catch (const Error&) {
        return {};
    }
}

// The part of a window an effect shows at `shown` (0 nothing .. 1 all): centre grows from the
// middle; the others uncover from the side the direction flags name (left to right by default).
window::WindowRect uncovered(int32_t width, int32_t height, uint32_t flags, double shown) {
    const auto part = [shown](int32_t extent) { return static_cast<int32_t>(extent * shown); };
    // At shown 0.5, AW_CENTER on a 200x100 window gives {50, 25, 100, 50}.
    if (flags & window::AW_CENTER)
        return {(width - part(width)) / 2, (height - part(height)) / 2, part(width), part(height)};
    window::WindowRect rect{0, 0, width, height};
    if (flags & window::AW_HOR_NEGATIVE)
        rect.x = width - part(width), rect.width = part(width);
    else if (flags & window::AW_HOR_POSITIVE || !(flags & (window::AW_VER_POSITIVE | window::AW_VER_NEGATIVE)))
        rect.width = part(width);
    if (flags & window::AW_VER_NEGATIVE)
        rect.y = height - part(height), rect.height = part(height);
    else if (flags & window::AW_VER_POSITIVE)
        rect.height = part(height);
    return rect;
}

}  // namespace

std::shared_ptr<SdlBackend> SdlBackend::start() {
    // The hints are set before the video subsystem starts, so SDL installs no signal handlers and
    // does not block the screensaver.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A failed video start returns null, which leaves windows on the virtual screen.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    std::shared_ptr<SdlBackend> backend(new SdlBackend());
    backend->screen_ = readDisplayScreen();
    // The timer handler holds only a weak pointer, so the event window does not keep the backend
    // alive, and ticks after it is gone do nothing.
    std::weak_ptr<SdlBackend> weak = backend;
    window::WindowOptions events{kEventWindowClass,
                                 "",
                                 {},
                                 window::kNoWindow,
                                 [weak](window::WindowHandle w, uint32_t message, intptr_t wParam, intptr_t lParam) {
                                     if (message == window::WM_TIMER) {
                                         if (auto self = weak.lock()) self->pollEvents();
                                         return intptr_t{0};
                                     }
                                     return window::defaultWindowProc(w, message, wParam, lParam);
                                 }};
    backend->eventWindow_ = window::OwnedWindow(std::move(events));
    // The event window and its timer belong to the starting thread, so pollEvents runs there about
    // every 10 ms while that thread pumps messages.
    window::setTimer(backend->eventWindow_.get(), kEventTimer, kEventIntervalMs);
    return backend;
}

// The starting thread's queue decides which thread is the display thread.
SdlBackend::SdlBackend() : queue_(window::MessageQueue::sharedForThisThread()) {}

SdlBackend::~SdlBackend() = default;

bool SdlBackend::onDisplayThread() const { return queue_->onOwnerThread(); }

void SdlBackend::runOnDisplayThread(std::function<void()> work) {
    if (onDisplayThread()) {
        work();
        return;
    }
    std::weak_ptr<SdlBackend> weak = weak_from_this();
    // Work from other threads is posted to the display thread and skipped if the backend is gone
    // by then, which is what makes the `this` captured by callers usable.
    queue_->postTask([weak, work = std::move(work)] {
        if (weak.lock()) work();
    });
}

window::ScreenInfo SdlBackend::screen() {
    std::lock_guard lock(mutex_);
    return screen_;
}

void SdlBackend::windowCreated(window::WindowHandle handle, const window::WindowRect& rect) {
    // Only top-level windows get a record, and no SDL window is made until the first show.
    if (!isTopLevel(handle)) return;
    std::lock_guard lock(mutex_);
    RealWindow& real = windows_[handle];
    real.rect = rect;
    real.title = titleOf(handle);
}

void SdlBackend::windowShown(window::WindowHandle handle, bool visible) {
    runOnDisplayThread([this, handle, visible] {
        // Showing makes the SDL window on first use; hiding only hides one that already exists.
        SDL_Window* sdl = visible ? realize(handle) : sdlWindowOf(handle);
        if (!sdl) return;
        if (!visible) {
            SDL_HideWindow(sdl);
            return;
        }
        // Opacity goes back to 1 in case an earlier blend animation left it lower.
        SDL_SetWindowOpacity(sdl, 1.0f);
        SDL_ShowWindow(sdl);
        present(handle);
    });
}

SDL_Window* SdlBackend::realize(window::WindowHandle handle) {
    // The real window is made when first shown, where the window is then: a window placed
    // before it is mapped does not keep its place on every display.
    std::lock_guard lock(mutex_);
    auto found = windows_.find(handle);
    if (found == windows_.end()) return nullptr;
    RealWindow& real = found->second;
    if (!real.sdl) {
        // Each side is kept at least 1 pixel even when the recorded rect is empty.
        real.sdl = SDL_CreateWindow(real.title.c_str(), real.rect.x, real.rect.y, std::max(real.rect.width, 1),
                                    std::max(real.rect.height, 1), SDL_WINDOW_HIDDEN);
    }
    return real.sdl;
}

void SdlBackend::windowMoved(window::WindowHandle handle, const window::WindowRect& rect) {
    {
        std::lock_guard lock(mutex_);
        auto found = windows_.find(handle);
        if (found == windows_.end()) return;
        // The record is updated under the lock first, so a window not yet shown is made at its
        // newest place.
        found->second.rect = rect;
    }
    runOnDisplayThread([this, handle, rect] {
        SDL_Window* sdl = sdlWindowOf(handle);
        if (!sdl) return;
        SDL_SetWindowPosition(sdl, rect.x, rect.y);
        SDL_SetWindowSize(sdl, std::max(rect.width, 1), std::max(rect.height, 1));
    });
}

void SdlBackend::windowPainted(window::WindowHandle handle, const window::Surface& surface) {
    {
        std::lock_guard lock(mutex_);
        auto found = windows_.find(handle);
        if (found == windows_.end()) return;
        // The painted surface is kept in the record and drawn later on the display thread.
        found->second.pixels = surface;
    }
    runOnDisplayThread([this, handle] { present(handle); });
}

void SdlBackend::windowDestroyed(window::WindowHandle handle) {
    runOnDisplayThread([this, handle] {
        // The record is erased together with the SDL window, so later present or move work for
        // this handle finds nothing and returns.
        std::lock_guard lock(mutex_);
        auto found = windows_.find(handle);
        if (found == windows_.end()) return;
        if (found->second.sdl) SDL_DestroyWindow(found->second.sdl);
        windows_.erase(found);
    });
}

std::optional<int> SdlBackend::messageBox(const std::string&, const std::string&, uint32_t) {
    // Boxes keep their text-mode form (the caller's default answer): a box waiting on a
    // display nobody watches would stop the program.
    return std::nullopt;
}

int32_t SdlBackend::changeDisplayMode(const window::DisplayModeRequest& request, uint32_t flags) {
    window::ScreenInfo current = screen();
    // current is handed to changeXDisplayMode, and is stored as the new screen only when the
    // change succeeds.
    const int32_t result = changeXDisplayMode(request, flags, current);
    if (result == window::DISP_CHANGE_SUCCESSFUL) {
        std::lock_guard lock(mutex_);
        screen_ = current;
    }
    return result;
}

void SdlBackend::animateWindow(window::WindowHandle handle, uint32_t flags, int32_t durationMs) {
    // Animation runs only on the display thread; from any other thread the call does nothing.
    if (!onDisplayThread()) return;
    SDL_Window* sdl = sdlWindowOf(handle);
    if (!sdl) return;
    const bool appear = !(flags & window::AW_HIDE);
    // One frame per 15 ms, kept between 1 and 600: 300 ms gives 20 frames 15 ms apart, and 5 ms
    // gives a single frame.
    const int32_t frames = std::clamp(durationMs / 15, 1, 600);
    const window::WindowRect rect = window::windowRect(handle);
    for (int32_t frame = 1; frame <= frames; ++frame) {
        const double done = static_cast<double>(frame) / frames;
        const double shown = appear ? done : 1.0 - done;
        if (flags & window::AW_BLEND) {
            SDL_SetWindowOpacity(sdl, static_cast<float>(shown));
        } else {
            const window::WindowRect part = uncovered(rect.width, rect.height, flags, shown);
            present(handle, &part);
        }
        // Events are pumped on each frame so the display keeps answering while the loop blocks
        // this thread.
        SDL_PumpEvents();
        SDL_Delay(static_cast<uint32_t>(std::max(durationMs, 0) / frames));
    }
    // An appearing window ends fully opaque and fully drawn; a hiding one keeps its last frame
    // until the caller hides it.
    if (appear) {
        SDL_SetWindowOpacity(sdl, 1.0f);
        present(handle);
    }
}

void SdlBackend::present(window::WindowHandle handle, const window::WindowRect* visible) {
    std::lock_guard lock(mutex_);
    auto found = windows_.find(handle);
    if (found == windows_.end() || !found->second.sdl) return;
    SDL_Surface* target = SDL_GetWindowSurface(found->second.sdl);
    if (!target) return;
    const window::Surface& pixels = found->second.pixels;
    // Only the overlap of the window surface and the stored pixels is copied.
    window::WindowRect part{0, 0, std::min(target->w, pixels.width()), std::min(target->h, pixels.height())};
    if (visible) {
        // The visible part is clipped to that overlap and to a non-negative origin: {150, 0, 100,
        // 100} over a 200-pixel width gives x 150 and width 50.
        const int32_t right = std::min(part.width, visible->x + visible->width);
        const int32_t bottom = std::min(part.height, visible->y + visible->height);
        part = {std::max(visible->x, 0), std::max(visible->y, 0), 0, 0};
        part.width = std::max(right - part.x, 0), part.height = std::max(bottom - part.y, 0);
    }
    // The target is filled with 0 first whenever only part of it is drawn, so areas outside the
    // part show nothing from earlier frames.
    if (visible || target->w != pixels.width() || target->h != pixels.height()) SDL_FillRect(target, nullptr, 0);
    if (part.width > 0 && part.height > 0) {
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        // Stored pixels are 4 bytes each in ARGB order. Both pointers start at the part's
        // top-left, and SDL_ConvertPixels converts the pixels into the window's own format.
        const auto* from = reinterpret_cast<const uint8_t*>(pixels.row(part.y)) + 4 * static_cast<size_t>(part.x);
        auto* to = static_cast<uint8_t*>(target->pixels) + static_cast<size_t>(part.y) * target->pitch +
                   static_cast<size_t>(part.x) * target->format->BytesPerPixel;
        SDL_ConvertPixels(part.width, part.height, SDL_PIXELFORMAT_ARGB8888, from,
                          static_cast<int>(pixels.strideBytes()), target->format->format, to, target->pitch);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }
    SDL_UpdateWindowSurface(found->second.sdl);
}

void SdlBackend::pollEvents() {
    SDL_Event event;
    // Each tick drains every queued event, not just one.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_MOUSEBUTTONUP:
                // Only the release of the left button counts as a click.
                if (event.button.button == SDL_BUTTON_LEFT)
                    window::deliverClick(handleOfSdlWindow(event.button.windowID), event.button.x, event.button.y);
                break;
            case SDL_KEYDOWN:
                // Keys that virtualKeyOf maps to 0 are ignored.
                if (const uint32_t key = virtualKeyOf(event.key.keysym.sym))
                    window::deliverKey(handleOfSdlWindow(event.key.windowID), key);
                break;
            case SDL_WINDOWEVENT:
                handleWindowEvent(handleOfSdlWindow(event.window.windowID), event.window.event, event.window.data1,
                                  event.window.data2);
                break;
            case SDL_DISPLAYEVENT: {
                const window::ScreenInfo screen = readDisplayScreen();
                std::lock_guard lock(mutex_);
                screen_ = screen;
                break;
            }
            default: break;
        }
    }
}

void SdlBackend::handleWindowEvent(window::WindowHandle handle, uint8_t event, int32_t a, int32_t b) {
    // Events from SDL windows that have no record map to kNoWindow and are dropped.
    if (handle == window::kNoWindow) return;
    if (event == SDL_WINDOWEVENT_CLOSE) {
        window::deliverClose(handle);
        return;
    }
    if (event == SDL_WINDOWEVENT_EXPOSED) {
        // An exposed window is redrawn from its stored pixels.
        present(handle);
        return;
    }
    if (event != SDL_WINDOWEVENT_MOVED && event != SDL_WINDOWEVENT_SIZE_CHANGED) return;
    // The window manager moved or sized the real window: the window follows where it can.
    if (!window::isWindow(handle) || window::windowThread(handle) != std::this_thread::get_id()) return;
    window::WindowRect rect = window::windowRect(handle);
    if (event == SDL_WINDOWEVENT_MOVED)
        rect.x = a, rect.y = b;
    else
        rect.width = a, rect.height = b;
    // The rect is compared first, so an event that changes nothing causes no move.
    if (rect != window::windowRect(handle)) window::moveWindow(handle, rect);
}

window::WindowHandle SdlBackend::handleOfSdlWindow(uint32_t id) {
    SDL_Window* sdl = SDL_GetWindowFromID(id);
    if (!sdl) return window::kNoWindow;
    std::lock_guard lock(mutex_);
    // The record is found by comparing SDL window pointers one by one.
    for (const auto& [handle, real] : windows_)
        if (real.sdl == sdl) return handle;
    return window::kNoWindow;
}

SDL_Window* SdlBackend::sdlWindowOf(window::WindowHandle handle) {
    std::lock_guard lock(mutex_);
    auto found = windows_.find(handle);
    return found == windows_.end() ? nullptr : found->second.sdl;
}

}  // namespace zorbel::display
