/*
 * Parses the encoder's arguments: every argument but the last is a switch, applied in order to one
 * Options, and the last is taken as the source. The first bad switch stops parsing with a
 * UsageError. Bit rates are checked against the table of MPEG-1 layer III rates.
 */
#include "apps/zorbel-mp3enc/options.hpp"

#include <strings.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace zorbel::mp3enc {

namespace {

constexpr std::array kMpeg1Layer3BitRates = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};

bool isAllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Applies one switch; an error message when it is not one the encoder knows.
std::string applySwitch(const std::string& argument, Options& options) {
    // A lone "-" and any text without a leading dash are refused here.
    if (argument.size() < 2 || argument[0] != '-') return "not a switch: " + argument;
    std::string_view name = std::string_view(argument).substr(1);
    if (strcasecmp(argument.c_str() + 1, "MONO") == 0) {
        options.mono = true;
        return {};
    }
    if (strcasecmp(argument.c_str() + 1, "QUIT") == 0) return {};
    // "-128" sets 128, while "-130" is digits but not in the table and is refused. Later bit rates
    // override earlier ones, so "-64 -128" gives 128. from_chars still catches digit strings too
    // large for an int.
    if (isAllDigits(name)) {
        int rate = 0;
        auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), rate);
        if (error != std::errc() || end != name.data() + name.size() || !isMpeg1Layer3BitRate(rate))
            return "bit rate not supported: " + std::string(name);
        options.bitRate = rate;
        return {};
    }
    return "unknown switch: " + argument;
}

}  // namespace

bool isMpeg1Layer3BitRate(int kbits) {
    return std::find(kMpeg1Layer3BitRates.begin(), kMpeg1Layer3BitRates.end(), kbits) != kMpeg1Layer3BitRates.end();
}

std::variant<Options, UsageError> parseOptions(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return UsageError{"no source file given"};
    Options options;
    // The bound i + 1 stops before the last argument, so the source is never read as a switch.
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        std::string problem = applySwitch(arguments[i], options);
        if (!problem.empty()) return UsageError{problem};
    }
    options.source = arguments.back();
    if (options.source.empty()) return UsageError{"empty source file name"};
    return options;
}

}  // namespace zorbel::mp3enc
