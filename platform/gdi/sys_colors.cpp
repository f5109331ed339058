/*
 * Keeps the process's 31 system colours in one mutex-guarded table that starts from the classic
 * defaults. The user's scheme is laid over the table on the first get or set after start or reset.
 */
#include "platform/gdi/sys_colors.hpp"

#include <array>
#include <mutex>

#include "platform/gdi/sys_color_scheme.hpp"

namespace zorbel::gdi {

namespace {

// The classic default scheme, 0x00BBGGRR.
constexpr std::array<ColorRef, kSysColorCount> kDefaults = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0};

// The scheme is read from the user's settings when a colour is first needed, so a colour
// scheme set before the first drawing reaches every member.
struct SysColors {
    std::mutex mutex;
    bool schemeRead = false;
    std::array<ColorRef, kSysColorCount> colors = kDefaults;

    // Must run under the lock. The flag is set before reading, so a scheme that yields nothing is
    // not read again until resetSysColors.
    void readSchemeOnce() {
        if (schemeRead) return;
        schemeRead = true;
        for (const SchemeColor& entry : readUserColorScheme()) colors[static_cast<size_t>(entry.index)] = entry.color;
    }
};

SysColors& sysColors() {
    static SysColors s;
    return s;
}

}  // namespace

ColorRef getSysColor(int index) {
    if (index < 0 || index >= kSysColorCount) return 0;
    SysColors& s = sysColors();
    std::lock_guard lock(s.mutex);
    s.readSchemeOnce();
    return s.colors[static_cast<size_t>(index)];
}

bool setSysColor(int index, ColorRef color) {
    if (index < 0 || index >= kSysColorCount) return false;
    SysColors& s = sysColors();
    std::lock_guard lock(s.mutex);
    // Reading the scheme first keeps a later first query from overwriting this colour with the
    // user's setting.
    s.readSchemeOnce();
    s.colors[static_cast<size_t>(index)] = color & 0x00FFFFFFu;
    return true;
}

void resetSysColors() {
    SysColors& s = sysColors();
    std::lock_guard lock(s.mutex);
    s.colors = kDefaults;
    s.schemeRead = false;
}

ColorRef translateColor(ColorRef color) {
    if (!(color & kSysColorFlag)) return color;
    // Only the low byte picks the index: 0x8000000F gives colour 15, which is 0xF0F0F0 by default,
    // and a low byte above 30 gives 0.
    return getSysColor(static_cast<int>(color & 0xFFu));
}

}  // namespace zorbel::gdi
