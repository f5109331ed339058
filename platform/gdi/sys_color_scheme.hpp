#pragma once
// The user's colour scheme: the values of HKCU "Control Panel\Colors", one "R G B" text per
// display element under its classic name (Window, ButtonFace, ButtonShadow, ...).

#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/types.hpp"

namespace zorbel::gdi {

inline constexpr const char* kColorSchemeKey = "Control Panel\\Colors";

struct SchemeColor {
    int index = 0;  // system colour index
    ColorRef color = 0;
};

// The classic value name of a system colour index ("Scrollbar" ... "MenuBar"), empty outside
// the table.
std::string_view sysColorSettingName(int index);
// Parses "R G B" (three decimal numbers 0..255 separated by blanks); nullopt otherwise.
std::optional<ColorRef> parseSchemeColor(std::string_view text);
// The colours the user's settings set; unreadable settings and unusable values are skipped.
std::vector<SchemeColor> readUserColorScheme();

}  // namespace zorbel::gdi
