/*
 * Prints progress text either rewritten in place on a terminal or as a new line elsewhere, and
 * skips text equal to the last shown. finish ends an open terminal line and forgets the last text,
 * so the same text can show again afterwards. clockText and progressText build the text as minutes
 * and seconds or as one-based order numbers.
 */
#include "apps/zorbel-jukebox/progress_line.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>

namespace zorbel::host {

ProgressLine::ProgressLine() : terminal_(isatty(STDOUT_FILENO) == 1) {}

void ProgressLine::show(const std::string& text) {
    // Unchanged text prints nothing, so callers may call show as often as they like.
    if (text == shown_) return;
    shown_ = text;
    if (terminal_) {
        std::printf("\r  %s\033[K", text.c_str());  // back to the line's start, clear the rest
        open_ = true;
    } else {
        std::printf("  %s\n", text.c_str());
    }
    std::fflush(stdout);
}

void ProgressLine::finish() {
    if (open_) std::printf("\n");
    std::fflush(stdout);
    open_ = false;
    shown_.clear();
}

std::string clockText(double seconds) {
    if (seconds < 0 || !std::isfinite(seconds)) return "?:??";
    // The fraction is dropped, not rounded: 125.7 s becomes 125 and prints as "2:05".
    const long whole = std::lround(std::floor(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::string progressText(double position, double length, bool inOrders) {
    if (inOrders) {
        // Orders count from 0; the listener counts from 1.
        return "order " + std::to_string(std::lround(position) + 1) + " / " + std::to_string(std::lround(length));
    }
    return clockText(position) + " / " + clockText(length);
}

}  // namespace zorbel::host
