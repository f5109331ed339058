#pragma once
// Display-mode changes with the classic fields, flags and result codes. On the virtual screen
// the modes on offer are a built-in list (640 x 480 up to 1920 x 1080 at 8, 16, 24 and 32 bits,
// 60 Hz, plus the screen's own mode) or the list the current user's registry gives: value
// "Modes" of HKCU "Software\Zorbel\Screen", a text of modes "WIDTHxHEIGHTxBITS@HERTZ" (the
// "@HERTZ" part optional, 60 by default) separated by commas, semicolons or blanks. With a
// presentation backend the backend answers.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/screen.hpp"

namespace zorbel::window {

// Field-mask bits of a display-mode record.
inline constexpr uint32_t DM_BITSPERPEL = 0x40000;
inline constexpr uint32_t DM_PELSWIDTH = 0x80000;
inline constexpr uint32_t DM_PELSHEIGHT = 0x100000;
inline constexpr uint32_t DM_DISPLAYFREQUENCY = 0x400000;

// Change flags.
inline constexpr uint32_t CDS_UPDATEREGISTRY = 0x1;
inline constexpr uint32_t CDS_TEST = 0x2;
inline constexpr uint32_t CDS_FULLSCREEN = 0x4;
inline constexpr uint32_t CDS_GLOBAL = 0x8;
inline constexpr uint32_t CDS_NORESET = 0x10000000;
inline constexpr uint32_t CDS_RESET = 0x40000000;
inline constexpr uint32_t CDS_FORCE = 0x80000000;

// Results.
inline constexpr int32_t DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr int32_t DISP_CHANGE_RESTART = 1;
inline constexpr int32_t DISP_CHANGE_FAILED = -1;
inline constexpr int32_t DISP_CHANGE_BADMODE = -2;
inline constexpr int32_t DISP_CHANGE_NOTUPDATED = -3;
inline constexpr int32_t DISP_CHANGE_BADFLAGS = -4;
inline constexpr int32_t DISP_CHANGE_BADPARAM = -5;

struct DisplayModeRequest {
    uint32_t fields = 0;  // DM_* bits; fields without their bit keep the current value
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t frequency = 0;
};

// Parses a "Modes" text; nullopt when any entry is unusable.
std::optional<std::vector<ScreenInfo>> parseDisplayModes(const std::string& text);
// The modes the virtual screen offers now.
std::vector<ScreenInfo> virtualDisplayModes();

// Checks the flags and the mode, then (unless CDS_TEST) applies it: CDS_UPDATEREGISTRY also
// stores it as the user's screen settings, CDS_NORESET only stores it. An empty field mask
// asks for nothing and succeeds. BADFLAGS for unknown flag bits, BADPARAM for CDS_GLOBAL or
// CDS_NORESET without CDS_UPDATEREGISTRY, BADMODE for a mode not on offer, NOTUPDATED when the
// registry cannot be written.
int32_t changeDisplayMode(const DisplayModeRequest& request, uint32_t flags);

}  // namespace zorbel::window
