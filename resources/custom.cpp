/*
 * Serves the library's built-in binary resources from a fixed table. Each row pairs a type and
 * name with a function returning the bytes. loadCustom scans the rows comparing both without
 * letter case, and customResourceBytes narrows this to the CUSTOM type and raises when nothing
 * matches.
 */
#include "resources/custom.hpp"

#include <string>

#include "frame/error.hpp"
#include "frame/text.hpp"
#include "resources/embedded_programs.hpp"

namespace zorbel::resources {

namespace {

struct CustomResource {
    std::string_view type;
    std::string_view name;
    // Called only once a row matches, so the embedded programs' spans are formed on demand.
    std::span<const uint8_t> (*bytes)();
};

// The module system's start-up configuration: five little-endian 32-bit values
// (32000, 10, 1, 500, 100); the first is the mixing rate.
constexpr uint8_t kModuleConfig[] = {
    0x00, 0x7D, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x01, 0x00,
    0x00, 0x00, 0xF4, 0x01, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00,
};

std::span<const uint8_t> moduleConfig() { return kModuleConfig; }

constexpr CustomResource kResources[] = {
    {"CUSTOM", "MIDAS_INI", moduleConfig},
    {"CUSTOM", "BRAXTEL", embeddedRemoteControlLibrary},
    {"CUSTOM", "BLADEENC", embeddedMp3Encoder},
};

}  // namespace

std::optional<std::span<const uint8_t>> loadCustom(std::string_view type, std::string_view name) {
    for (const CustomResource& r : kResources)
        if (text::equalsNoCase(r.type, type) && text::equalsNoCase(r.name, name)) return r.bytes();
    return std::nullopt;
}

// Example: "braxtel" finds the BRAXTEL row, since type and name both compare without letter case.
// An unknown name raises kResourceNotFound with the name in the message.
std::span<const uint8_t> customResourceBytes(std::string_view name) {
    std::optional<std::span<const uint8_t>> bytes = loadCustom("CUSTOM", name);
    if (!bytes) throw Error(kResourceNotFound, "Resource with identifier '" + std::string(name) + "' not found");
    return *bytes;
}

}  // namespace zorbel::resources
