/*
 * Lists the output devices as identifier and description pairs, and checks whether an identifier
 * names one of them. The descriptions depend on the engine's output kind, and for a sound device
 * they come from OpenAL's device list. idOf() turns each description into a braced hexadecimal
 * text built from two 64-bit hashes, so an equal description always gives the same identifier.
 */
#include "platform/audio/output_devices.hpp"

#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdint>
#include <cstdio>
#include <strings.h>

#include "platform/audio/engine.hpp"

namespace zorbel::audio {

namespace {

// XORs each byte into the hash, then multiplies by a fixed constant; the seed alone tells the two
// hashes apart.
uint64_t fnv1a(const std::string& text, uint64_t seed) {
    uint64_t hash = seed;
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001B3ull;
    return hash;
}

std::string idOf(const std::string& description) {
    const uint64_t high = fnv1a(description, 0xCBF29CE484222325ull);
    // A different seed keeps the low half from copying the high half.
    const uint64_t low = fnv1a(description, 0x84222325CBF29CE4ull);
    char text[40];
    // The high hash fills the first three groups (32, 16 and 16 bits), and the low hash fills the
    // last two (its top 16 bits and bottom 48); the 38 characters and the terminator fit in 40.
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

// The names in an OpenAL list: texts one after the other, ended by an empty one.
std::vector<std::string> namesIn(const ALCchar* list) {
    std::vector<std::string> names;
    while (list && *list) {
        names.emplace_back(list);
        list += names.back().size() + 1;
    }
    return names;
}

std::vector<std::string> deviceDescriptions() {
    switch (Engine::instance().output()) {
        case OutputKind::Wav: return {"WAV file " + configuredOutput().wavPath};
        case OutputKind::None: return {"none"};
        case OutputKind::Device: break;
    }
    // The all-devices list is used when the extension exists; otherwise the plain device list is
    // used.
    const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
    std::vector<std::string> names = namesIn(alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER));
    // An empty list still yields one entry, so the result is never empty.
    if (names.empty()) names.emplace_back("default");
    return names;
}

}  // namespace

std::vector<OutputDevice> outputDevices() {
    std::vector<OutputDevice> devices;
    for (std::string& description : deviceDescriptions()) devices.push_back({idOf(description), std::move(description)});
    return devices;
}

bool namesOutputDevice(const std::string& id) {
    // These two cases are accepted without enumerating the devices; any other identifier
    // enumerates them again on each call.
    if (id.empty() || strcasecmp(id.c_str(), kDefaultPlaybackId) == 0) return true;
    for (const OutputDevice& device : outputDevices())
        if (strcasecmp(id.c_str(), device.id.c_str()) == 0) return true;
    return false;
}

}  // namespace zorbel::audio
