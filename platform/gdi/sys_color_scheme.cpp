/*
 * Maps system colour indexes to their classic setting names, parses "R G B" texts, and reads the
 * current user's colour settings from the registry into pairs of index and colour.
 * readUserColorScheme walks the name table in index order and looks up each name under
 * kColorSchemeKey. It keeps only string values that parseSchemeColor accepts, so the result may
 * hold anywhere from none to all 31 colours.
 */
#include "platform/gdi/sys_color_scheme.hpp"

#include <array>
#include <charconv>

#include "frame/error.hpp"
#include "platform/gdi/sys_colors.hpp"
#include "platform/registry/registry.hpp"

namespace zorbel::gdi {

namespace {

// Entry i is the value name for system colour i, so this order must match the indexes that
// sys_colors.hpp documents and that kDefaults follows. Reordering it would change which colour
// each setting sets.
constexpr std::array<std::string_view, kSysColorCount> kSettingNames = {"Scrollbar",
                                                                        "Background",
                                                                        "ActiveTitle",
                                                                        "InactiveTitle",
                                                                        "Menu",
                                                                        "Window",
                                                                        "WindowFrame",
                                                                        "MenuText",
                                                                        "WindowText",
                                                                        "TitleText",
                                                                        "ActiveBorder",
                                                                        "InactiveBorder",
                                                                        "AppWorkspace",
                                                                        "Hilight",
                                                                        "HilightText",
                                                                        "ButtonFace",
                                                                        "ButtonShadow",
                                                                        "GrayText",
                                                                        "ButtonText",
                                                                        "InactiveTitleText",
                                                                        "ButtonHilight",
                                                                        "ButtonDkShadow",
                                                                        "ButtonLight",
                                                                        "InfoText",
                                                                        "InfoWindow",
                                                                        "ButtonAlternateFace",
                                                                        "HotTrackingColor",
                                                                        "GradientActiveTitle",
                                                                        "GradientInactiveTitle",
                                                                        "MenuHilight",
                                                                        "MenuBar"};

// Only space and tab separate the numbers, so a line end anywhere makes the text unusable.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view sysColorSettingName(int index) {
    if (index < 0 || index >= kSysColorCount) return {};
    return kSettingNames[static_cast<size_t>(index)];
}

std::optional<ColorRef> parseSchemeColor(std::string_view text) {
    std::array<uint32_t, 3> parts{};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (uint32_t& part : parts) {
        while (at < end && isBlank(*at)) ++at;
        // from_chars skips no blanks and takes no sign for an unsigned part, so "-1" and "+1" fail
        // here. A number too large for uint32_t fails with an error instead of wrapping.
        const auto [next, error] = std::from_chars(at, end, part);
        if (error != std::errc() || next == at || part > 255) return std::nullopt;
        at = next;
    }
    while (at < end && isBlank(*at)) ++at;
    // Nothing but blanks may follow the third number: "255 128 0" gives rgb(255, 128, 0), while "1
    // 2 3 4" and "256 0 0" give nullopt.
    if (at != end) return std::nullopt;
    return rgb(static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]), static_cast<uint8_t>(parts[2]));
}

std::vector<SchemeColor> readUserColorScheme() {
    std::vector<SchemeColor> scheme;
    try {
        for (int index = 0; index < kSysColorCount; ++index) {
            const std::string name(kSettingNames[static_cast<size_t>(index)]);
            const auto value = registry::readValue(registry::Hive::CurrentUser, kColorSchemeKey, name);
            // A missing value yields no entry, so the built-in colour for that index stays in
            // force.
            if (!value) continue;
            // Values of any type other than the two string kinds are skipped.
            if (value->type != registry::ValueType::String && value->type != registry::ValueType::ExpandString)
                continue;
            if (auto color = parseSchemeColor(value->text)) scheme.push_back({index, *color});
        }
    } catch (const Error&) {
        // A damaged hive leaves the built-in scheme: colours are always answerable.
    }
    // An Error thrown part way still returns the colours collected before it; the remaining
    // indexes get no entry.
    return scheme;
}

}  // namespace zorbel::gdi
