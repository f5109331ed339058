// ToolsC's screen queries, display-mode change, DirectX setup members and window effects.
//
// This system has no DirectX setup library: GetDirectXVersion answers False with version 0.0
// and InstallDirectX answers 0 (not installed), as a machine without that library does, and
// nothing is installed. The screen answers come from the display when one is shown on,
// otherwise from the virtual screen.

#include "frame/class_builder.hpp"
#include "platform/gdi/contexts.hpp"
#include "platform/window/animate_window.hpp"
#include "platform/window/display_mode.hpp"
#include "resources/strings.hpp"
#include "tools/tools_c.hpp"

namespace zorbel::tools {

namespace {

// The screen a context draws for: every context of this system shows the screen, so any live
// context answers the screen's values; an unknown context answers none (0).
std::optional<window::ScreenInfo> screenOfContext(int32_t hDC) {
    if (hDC != 0 && !gdi::contextOf(static_cast<gdi::HDC>(hDC))) return std::nullopt;
    return window::screenInfo();
}

// The string-table id of a display-mode result's text, 0 for results without one.
int32_t displayModeTextId(int32_t result) {
    switch (result) {
        case window::DISP_CHANGE_BADFLAGS: return 202;
        case window::DISP_CHANGE_BADPARAM: return 203;
        case window::DISP_CHANGE_FAILED: return 204;
        case window::DISP_CHANGE_BADMODE: return 205;
        case window::DISP_CHANGE_NOTUPDATED: return 206;
        default: return 0;
    }
}

window::DisplayModeRequest modeRequest(int32_t width, int32_t height, int32_t bits, int32_t frequency) {
    window::DisplayModeRequest request;
    if (width >= 1) request.fields |= window::DM_PELSWIDTH, request.width = width;
    if (height >= 1) request.fields |= window::DM_PELSHEIGHT, request.height = height;
    if (bits >= 1) {
        if (bits > INT16_MAX) throw Error::runtime(err::kOverflow);
        request.fields |= window::DM_BITSPERPEL, request.bitsPerPixel = bits;
    }
    if (frequency >= 1) request.fields |= window::DM_DISPLAYFREQUENCY, request.frequency = frequency;
    return request;
}

}  // namespace

const EnumInfo& windowAnimationEffectsInfo() {
    static const EnumInfo info{"WindowAnimationEffects",
                               {{"waeCenter", 0x10}, {"waeSlide", 0x40000}, {"waeBlend", 0x80000}}};
    return info;
}

const EnumInfo& windowAnimationFlagsInfo() {
    static const EnumInfo info{"WindowAnimationFlags",
                               {{"wafHPos", 1}, {"wafHNeg", 2}, {"wafVPos", 4}, {"wafVNeg", 8}}};
    return info;
}

const EnumInfo& displayModeChangeFlagsInfo() {
    static const EnumInfo info{"DisplayModeChangeFlags",
                               {{"cdsUpdateRegistry", 1},
                                {"cdsTestOnly", 2},
                                {"cdsTemporary", 4},
                                {"cdsGlobal", 8},
                                {"cdsSaveOnly", 0x10000000},
                                {"cdsReset", 0x40000000},
                                {"cdsForce", static_cast<int32_t>(0x80000000u)}}};
    return info;
}

void ToolsC::GetDisplayResolution(int32_t& ResH, int32_t& ResV, int32_t hDC) {
    const auto screen = screenOfContext(hDC);
    ResH = screen ? screen->width : 0;
    ResV = screen ? screen->height : 0;
}

void ToolsC::GetDesktopResolution(int32_t& ResH, int32_t& ResV, int32_t hDC) {
    // The desktop spans exactly the one screen.
    GetDisplayResolution(ResH, ResV, hDC);
}

int32_t ToolsC::GetDisplayDepth(int32_t hDC) {
    const auto screen = screenOfContext(hDC);
    return screen ? screen->bitsPerPixel : 0;
}

int32_t ToolsC::GetDisplayFrequency(int32_t hDC) {
    const auto screen = screenOfContext(hDC);
    return screen ? screen->refreshRate : 0;
}

bool ToolsC::SetDisplayMode(int32_t ResH, int32_t ResV, int32_t BitDepth, int32_t Frequency, bool& RequiresRestart,
                            std::string& ErrDesc, int32_t Flags) {
    const auto request = modeRequest(ResH, ResV, BitDepth, Frequency);
    const int32_t result = window::changeDisplayMode(request, static_cast<uint32_t>(Flags));
    RequiresRestart = result == window::DISP_CHANGE_RESTART;
    if (result >= 0) return true;
    if (const int32_t id = displayModeTextId(result)) ErrDesc = resources::loadString(id).value_or(ErrDesc);
    return false;
}

bool ToolsC::GetDirectXVersion(int32_t& Major, int32_t& Minor) {
    Major = 0, Minor = 0;
    return false;
}

Variant ToolsC::InstallDirectX(int32_t, std::string, bool, bool) { return Variant::integer(0); }

void ToolsC::WindowAnimate(int32_t hwnd, bool Appear, int32_t Effect, int32_t Flags, int32_t Duration) {
    const uint32_t visibility = Appear ? window::AW_ACTIVATE : window::AW_HIDE;
    window::animateWindow(static_cast<window::WindowHandle>(hwnd), static_cast<uint32_t>(Effect | Flags) | visibility,
                          Duration);
}

}  // namespace zorbel::tools
