/*
 * Supplies the screen's size, depth and rate. That is the active backend's screen when there is
 * one; otherwise it is a virtual screen, read once from the current user's registry and cached
 * under a mutex until setVirtualScreen replaces it.
 */
#include "platform/window/screen.hpp"

#include <charconv>
#include <mutex>
#include <optional>
#include <string>

#include "frame/text.hpp"
#include "platform/registry/registry.hpp"
#include "platform/window/presentation_backend.hpp"

namespace zorbel::window {

namespace {

// A DWord is taken as it is. Text must be a whole decimal number after trimming, so " 1280 " gives
// 1280, while "1280px" or empty text gives nullopt. Any other value type is unusable.
std::optional<int64_t> parseNumber(const registry::Value& value) {
    if (value.type == registry::ValueType::DWord) return static_cast<int64_t>(value.dword);
    if (value.type != registry::ValueType::String && value.type != registry::ValueType::ExpandString) {
        return std::nullopt;
    }
    const std::string digits = text::trim(value.text);
    int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return number;
}

std::optional<int64_t> readSetting(const char* name) {
    const auto value = registry::readValue(registry::Hive::CurrentUser, kScreenSettingsKey, name);
    return value ? parseNumber(*value) : std::nullopt;
}

bool validExtent(int64_t extent) { return extent >= 1 && extent <= 32767; }

bool validRate(int64_t hertz) { return hertz >= 1 && hertz <= 1000; }

struct CurrentScreen {
    std::mutex mutex;
    std::optional<ScreenInfo> screen;
};

CurrentScreen& currentScreen() {
    static CurrentScreen current;
    return current;
}

}  // namespace

bool validScreenDepth(int64_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

ScreenInfo readVirtualScreen() {
    ScreenInfo screen;
    try {
        // Each setting is checked on its own, so a bad Width keeps 1024 while a good Height still
        // applies.
        if (auto width = readSetting("Width"); width && validExtent(*width))
            screen.width = static_cast<int32_t>(*width);
        if (auto height = readSetting("Height"); height && validExtent(*height))
            screen.height = static_cast<int32_t>(*height);
        if (auto bits = readSetting("BitsPerPixel"); bits && validScreenDepth(*bits))
            screen.bitsPerPixel = static_cast<int32_t>(*bits);
        if (auto rate = readSetting("RefreshRate"); rate && validRate(*rate))
            screen.refreshRate = static_cast<int32_t>(*rate);
    } catch (const Error&) {
        // A screen-size question never fails: an unreadable hive leaves the defaults.
    }
    // If reading throws part way, the settings read before the failure are kept and the rest stay
    // at their defaults.
    return screen;
}

ScreenInfo virtualScreen() {
    CurrentScreen& current = currentScreen();
    std::lock_guard lock(current.mutex);
    // Only the first call reads the registry; later calls, including those after setVirtualScreen,
    // return the stored value.
    if (!current.screen) current.screen = readVirtualScreen();
    return *current.screen;
}

void setVirtualScreen(const ScreenInfo& screen) {
    CurrentScreen& current = currentScreen();
    std::lock_guard lock(current.mutex);
    current.screen = screen;
}

ScreenInfo screenInfo() {
    if (auto backend = presentationBackend()) return backend->screen();
    return virtualScreen();
}

}  // namespace zorbel::window
