// Feeds arbitrary text to the parsers of the user's screen settings: the list of display
// modes on offer and a colour of the colour scheme. Each must answer a value or nothing,
// never crash; a parsed list holds only usable modes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/gdi/sys_color_scheme.hpp"
#include "platform/window/display_mode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto modes = zorbel::window::parseDisplayModes(text)) {
        for (const auto& mode : *modes) {
            if (mode.width < 1 || mode.height < 1 || !zorbel::window::validScreenDepth(mode.bitsPerPixel)) std::abort();
        }
    }
    if (auto color = zorbel::gdi::parseSchemeColor(text); color && *color > 0xFFFFFF) std::abort();
    return 0;
}
