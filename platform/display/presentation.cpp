/*
 * Decides once per process whether to start the SDL presentation backend, and installs it as the
 * window layer's backend when it starts.
 */
#include "platform/display/presentation.hpp"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/display/sdl_backend.hpp"
#include "platform/window/presentation_backend.hpp"

namespace zorbel::display {

namespace {

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

bool presentationWanted() {
    const char* choice = std::getenv("ZORBEL_PRESENTATION");
    // Only the exact value "none" turns presentation off; with any other value, DISPLAY or
    // WAYLAND_DISPLAY must still be set and non-empty.
    if (choice && std::strcmp(choice, "none") == 0) return false;
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

}  // namespace

bool startPresentation() {
    static std::once_flag started;
    static bool running = false;
    // call_once runs the check only once, even when threads race. A start that failed is not tried
    // again, so every later call returns false.
    std::call_once(started, [] {
        if (!presentationWanted()) return;
        auto backend = SdlBackend::start();
        if (!backend) return;
        window::setPresentationBackend(backend);
        running = true;
    });
    return running;
}

}  // namespace zorbel::display
