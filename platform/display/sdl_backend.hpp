#pragma once
// SdlBackend: the presentation backend over SDL2's video. Each shown top-level window gets a
// real window whose surface shows the window's pixels after every paint; its position and
// size follow the window's; clicks, keys and the window manager's close come back through
// input.hpp. SDL is used only on the thread that started the backend, while that thread's
// queue is pumped: calls from other threads are handed over as tasks of that queue.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/message_queue.hpp"
#include "platform/window/owned_window.hpp"
#include "platform/window/presentation_backend.hpp"

struct SDL_Window;

namespace zorbel::display {

class SdlBackend final : public window::PresentationBackend, public std::enable_shared_from_this<SdlBackend> {
public:
    // Starts SDL's video on the calling thread; nullptr when it does not start.
    static std::shared_ptr<SdlBackend> start();
    ~SdlBackend() override;

    window::ScreenInfo screen() override;
    void windowCreated(window::WindowHandle window, const window::WindowRect& rect) override;
    void windowShown(window::WindowHandle window, bool visible) override;
    void windowMoved(window::WindowHandle window, const window::WindowRect& rect) override;
    void windowPainted(window::WindowHandle window, const window::Surface& surface) override;
    void windowDestroyed(window::WindowHandle window) override;
    std::optional<int> messageBox(const std::string& text, const std::string& caption, uint32_t style) override;
    int32_t changeDisplayMode(const window::DisplayModeRequest& request, uint32_t flags) override;
    void animateWindow(window::WindowHandle window, uint32_t flags, int32_t durationMs) override;

private:
    // What the backend keeps of one shown top-level window.
    struct RealWindow {
        SDL_Window* sdl = nullptr;  // display thread only
        window::WindowRect rect;
        std::string title;
        window::Surface pixels;  // as last painted
    };

    SdlBackend();
    bool onDisplayThread() const;
    // Runs work on the display thread: at once when called there, else through its queue.
    void runOnDisplayThread(std::function<void()> work);
    void pollEvents();
    void handleWindowEvent(window::WindowHandle window, uint8_t event, int32_t a, int32_t b);
    // Display thread: copies the last painted pixels, drawn inside `visible`, to the screen.
    void present(window::WindowHandle window, const window::WindowRect* visible = nullptr);
    window::WindowHandle handleOfSdlWindow(uint32_t id);
    SDL_Window* sdlWindowOf(window::WindowHandle window);
    // Display thread: the real window, made at the first call.
    SDL_Window* realize(window::WindowHandle window);

    std::shared_ptr<window::MessageQueue> queue_;
    window::OwnedWindow eventWindow_;
    std::mutex mutex_;
    std::map<window::WindowHandle, RealWindow> windows_;
    window::ScreenInfo screen_;
};

}  // namespace zorbel::display
