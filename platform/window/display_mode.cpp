/*
 * Changes the display mode. Flags are checked first; then an installed presentation backend
 * answers alone, and otherwise the request is merged over the virtual screen's current mode and
 * accepted only when it is on offer. The offer comes from the user's registry text, or from the 36
 * built-in modes when that value is missing, not text, unreadable or has any bad entry, and it
 * always contains the current mode. A change may be only tested, stored, applied to the virtual
 * screen, or stored without applying.
 */
#include "platform/window/display_mode.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "frame/error.hpp"
#include "platform/registry/registry.hpp"
#include "platform/window/presentation_backend.hpp"

namespace zorbel::window {

namespace {

// Any bit outside this set gives DISP_CHANGE_BADFLAGS.
constexpr uint32_t kKnownFlags =
    CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN | CDS_GLOBAL | CDS_NORESET | CDS_RESET | CDS_FORCE;

constexpr int32_t kBuiltInSizes[][2] = {{640, 480},   {800, 600},  {1024, 768}, {1152, 864}, {1280, 720},
                                        {1280, 1024}, {1366, 768}, {1600, 900}, {1920, 1080}};
constexpr int32_t kBuiltInDepths[] = {8, 16, 24, 32};

bool isSeparator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t'; }

// Reads a decimal number at the front and moves past it; nullopt when there is none.
std::optional<int32_t> readNumber(std::string_view& rest) {
    // from_chars takes no blanks or '+' and fails for values beyond int32_t; "1024x768" reads 1024
    // and leaves "x768".
    int32_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || end == rest.data()) return std::nullopt;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    return value;
}

bool expect(std::string_view& rest, char c) {
    // 'x' also matches 'X'; other characters must match exactly.
    if (rest.empty() || (rest.front() != c && rest.front() != (c == 'x' ? 'X' : c))) return false;
    rest.remove_prefix(1);
    return true;
}

std::optional<ScreenInfo> parseMode(std::string_view entry) {
    ScreenInfo mode;
    auto width = readNumber(entry);
    if (!width || !expect(entry, 'x')) return std::nullopt;
    auto height = readNumber(entry);
    if (!height || !expect(entry, 'x')) return std::nullopt;
    auto bits = readNumber(entry);
    if (!bits) return std::nullopt;
    // 60 Hz unless an "@" follows; an "@" without a number rejects the entry.
    std::optional<int32_t> hertz = 60;
    if (expect(entry, '@')) hertz = readNumber(entry);
    // Anything left over rejects the entry, as in "800x600x16Hz".
    if (!hertz || !entry.empty()) return std::nullopt;
    // "800x600x16@75" passes and becomes 800, 600, 16 bits, 75 Hz.
    if (*width < 1 || *width > 32767 || *height < 1 || *height > 32767 || !validScreenDepth(*bits)) return std::nullopt;
    if (*hertz < 1 || *hertz > 1000) return std::nullopt;
    mode.width = *width, mode.height = *height, mode.bitsPerPixel = *bits, mode.refreshRate = *hertz;
    return mode;
}

std::vector<ScreenInfo> builtInModes() {
    std::vector<ScreenInfo> modes;
    for (const auto& size : kBuiltInSizes)
        for (int32_t bits : kBuiltInDepths) modes.push_back({size[0], size[1], bits, 60});
    return modes;
}

std::optional<std::vector<ScreenInfo>> registeredModes() {
    try {
        const auto value = registry::readValue(registry::Hive::CurrentUser, kScreenSettingsKey, "Modes");
        if (!value || value->type != registry::ValueType::String) return std::nullopt;
        // An empty text parses to an empty list, not nullopt, so it offers only the current mode.
        return parseDisplayModes(value->text);
    } catch (const Error&) {
        return std::nullopt;
    }
}

ScreenInfo requestedMode(const DisplayModeRequest& request, const ScreenInfo& current) {
    ScreenInfo mode = current;
    // Fields without their bit keep the current value, so an empty mask asks for the current mode,
    // which is always on offer.
    if (request.fields & DM_PELSWIDTH) mode.width = request.width;
    if (request.fields & DM_PELSHEIGHT) mode.height = request.height;
    if (request.fields & DM_BITSPERPEL) mode.bitsPerPixel = request.bitsPerPixel;
    if (request.fields & DM_DISPLAYFREQUENCY) mode.refreshRate = request.frequency;
    return mode;
}

bool storeAsUserSettings(const ScreenInfo& mode) {
    try {
        auto store = [](const char* name, int32_t value) {
            registry::writeValue(registry::Hive::CurrentUser, kScreenSettingsKey, name,
                                 registry::Value::ofDWord(static_cast<uint32_t>(value)));
        };
        store("Width", mode.width);
        store("Height", mode.height);
        store("BitsPerPixel", mode.bitsPerPixel);
        store("RefreshRate", mode.refreshRate);
        return true;
    } catch (const Error&) {
        return false;
    }
}

int32_t checkFlags(uint32_t flags) {
    if (flags & ~kKnownFlags) return DISP_CHANGE_BADFLAGS;
    // CDS_NORESET alone gives BADPARAM; together with CDS_UPDATEREGISTRY it passes.
    if ((flags & (CDS_GLOBAL | CDS_NORESET)) && !(flags & CDS_UPDATEREGISTRY)) return DISP_CHANGE_BADPARAM;
    return DISP_CHANGE_SUCCESSFUL;
}

}  // namespace

std::optional<std::vector<ScreenInfo>> parseDisplayModes(const std::string& text) {
    std::vector<ScreenInfo> modes;
    std::string_view rest = text;
    while (!rest.empty()) {
        // Runs of separators are skipped, so "640x480x8, 800x600x16" gives two modes.
        if (isSeparator(rest.front())) {
            rest.remove_prefix(1);
            continue;
        }
        size_t end = 0;
        while (end < rest.size() && !isSeparator(rest[end])) ++end;
        auto mode = parseMode(rest.substr(0, end));
        if (!mode) return std::nullopt;
        modes.push_back(*mode);
        rest.remove_prefix(end);
    }
    return modes;
}

std::vector<ScreenInfo> virtualDisplayModes() {
    // The built-in list is used only when registeredModes gives nullopt.
    std::vector<ScreenInfo> modes = registeredModes().value_or(builtInModes());
    const ScreenInfo current = virtualScreen();
    // The current mode is appended only when absent, so it is always offered and never twice.
    if (std::find(modes.begin(), modes.end(), current) == modes.end()) modes.push_back(current);
    return modes;
}

int32_t changeDisplayMode(const DisplayModeRequest& request, uint32_t flags) {
    if (const int32_t checked = checkFlags(flags); checked != DISP_CHANGE_SUCCESSFUL) return checked;
    // The backend gets checked flags; neither the offered list nor the registry is consulted.
    if (auto backend = presentationBackend()) return backend->changeDisplayMode(request, flags);
    const ScreenInfo mode = requestedMode(request, virtualScreen());
    const auto modes = virtualDisplayModes();
    if (std::find(modes.begin(), modes.end(), mode) == modes.end()) return DISP_CHANGE_BADMODE;
    // CDS_TEST stops after the mode check: nothing is stored or applied.
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    if ((flags & CDS_UPDATEREGISTRY) && !storeAsUserSettings(mode)) return DISP_CHANGE_NOTUPDATED;
    // CDS_NORESET leaves the screen as it is; checkFlags guarantees the mode was stored.
    if (!(flags & CDS_NORESET)) setVirtualScreen(mode);
    return DISP_CHANGE_SUCCESSFUL;
}

}  // namespace zorbel::window
