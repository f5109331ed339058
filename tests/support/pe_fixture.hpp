#pragma once
// PE files written byte by byte: DOS and PE headers (32-bit or 64-bit), one resource section
// holding the resources asked for, and icon groups made from icon images. Used by the icon
// tests, the benchmark and the fuzz seeds; nothing of the file is executable.

#include <cstdint>
#include <string>
#include <vector>

namespace zorbel::testing {

using PeBytes = std::vector<uint8_t>;

// A resource type or name: a number, or a text when `name` is not empty.
struct PeKey {
    uint16_t number = 0;
    std::string name;
    static PeKey of(uint16_t n) { return PeKey{n, {}}; }
    static PeKey named(std::string text) { return PeKey{0, std::move(text)}; }
};

struct PeResource {
    PeKey type;
    PeKey name;
    uint16_t language = 0x409;
    PeBytes bytes;
};

// The resource directory's bytes for a section placed at `sectionRva`.
PeBytes resourceSection(const std::vector<PeResource>& resources, uint32_t sectionRva);

// A PE file whose only section is the resource section, or, with `codeBytes`, a code section
// of that many bytes first.
PeBytes peFile(const std::vector<PeResource>& resources, bool is64Bit = false, uint32_t codeBytes = 0);

// An icon group named `group` of the given icon images (as an icon file stores them), the
// images becoming icon resources numbered from `firstNumber`.
std::vector<PeResource> iconGroup(PeKey group, const std::vector<PeBytes>& images, uint16_t firstNumber);

// The image bytes of a w x h icon image of `bitCount` bits (1, 4, 8, 24 or 32) whose pixels
// follow a pattern of `seed`, with a mask whose top-left quarter is transparent.
PeBytes iconImage(int width, int height, int bitCount, uint32_t seed);

// An icon file of the given images, offsets back to back.
PeBytes icoFile(const std::vector<PeBytes>& images);

}  // namespace zorbel::testing
