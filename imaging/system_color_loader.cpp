/*
 * Loads a bitmap file and recolours it so fixed greys, or its top-left colour, follow the current
 * system colours, then returns it as a picture object. The bitmap passes through the clipboard: it
 * is stored there after mapping, read back as a copy with its own handle, and then replaced with
 * empty text. Bitmaps of 8 bits or fewer change their colour table; deeper ones change their
 * pixels.
 */
#include "imaging/system_color_loader.hpp"

#include <array>
#include <fstream>
#include <utility>
#include <vector>

#include "frame/error.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/clipboard.hpp"
#include "platform/gdi/contexts.hpp"
#include "platform/gdi/sys_colors.hpp"

namespace zorbel::imaging {

namespace {

constexpr int kColorWindow = 5;
constexpr int kColorButtonFace = 15;
constexpr int kColorDarkShadow = 21;
constexpr int kColorLight = 22;

// The colour a stored colour becomes, or the same colour when the mapping leaves it.
using ColorRule = std::pair<gdi::ColorRef, gdi::ColorRef>;

std::vector<ColorRule> rulesFor(const gdi::Bitmap& bitmap, ColorMapping mapping) {
    if (mapping == ColorMapping::TopLeftTransparent) {
        // A bitmap without pixels has no top-left colour, so it gets no rules and stays unchanged.
        if (bitmap.width() < 1 || bitmap.height() < 1) return {};
        return {{bitmap.colorOfRaw(bitmap.rawAt(0, 0)), gdi::getSysColor(kColorWindow)}};
    }
    // Example: a pixel of 192,192,192 takes the button face colour, and other colours keep theirs.
    return {{gdi::rgb(128, 128, 128), gdi::getSysColor(kColorDarkShadow)},
            {gdi::rgb(192, 192, 192), gdi::getSysColor(kColorButtonFace)},
            {gdi::rgb(223, 223, 223), gdi::getSysColor(kColorLight)}};
}

gdi::ColorRef mapped(gdi::ColorRef color, const std::vector<ColorRule>& rules) {
    // The first rule whose stored colour matches wins.
    for (const auto& [from, to] : rules)
        if (color == from) return to;
    return color;
}

void mapColorTable(gdi::Bitmap& bitmap, const std::vector<ColorRule>& rules, ColorMapping mapping) {
    auto& table = bitmap.colorTable();
    auto toQuad = [](gdi::ColorRef c) { return gdi::RgbQuad{gdi::blueOf(c), gdi::greenOf(c), gdi::redOf(c), 0}; };
    if (mapping == ColorMapping::TopLeftTransparent) {
        // Only the table entry the top-left pixel uses changes, as the classic loader does.
        const uint32_t index = bitmap.rawAt(0, 0);
        if (index < table.size()) table[index] = toQuad(rules.front().second);
        return;
    }
    // Every entry is rewritten through the rules, with its reserved byte set to 0.
    for (gdi::RgbQuad& entry : table) entry = toQuad(mapped(gdi::rgb(entry.red, entry.green, entry.blue), rules));
}

void mapPixels(gdi::Bitmap& bitmap, const std::vector<ColorRule>& rules) {
    for (int32_t y = 0; y < bitmap.height(); ++y) {
        for (int32_t x = 0; x < bitmap.width(); ++x) {
            const uint32_t raw = bitmap.rawAt(x, y);
            const gdi::ColorRef color = bitmap.colorOfRaw(raw);
            const gdi::ColorRef result = mapped(color, rules);
            // Only changed pixels are written back, converted to the bitmap's own raw format.
            if (result != color) bitmap.setRaw(x, y, bitmap.rawOfColor(result));
        }
    }
}

bool isBitmapFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<char, 2> magic{};
    // Only the two-byte BM signature is checked, and a shorter file fails the read.
    return in.read(magic.data(), magic.size()) && magic[0] == 'B' && magic[1] == 'M';
}

// The file as a bitmap handle, 0 when it is no readable bitmap file.
gdi::HBITMAP loadBitmapFile(const std::string& file) {
    if (!isBitmapFile(file)) return 0;
    try {
        gdi::Picture picture = gdi::loadPicture(file);
        // Only a bitmap handle is kept: any palette and any non-bitmap handle are deleted, and
        // loader errors give 0.
        if (picture.palette) gdi::deleteObject(picture.palette);
        if (picture.type == gdi::PictureType::Bitmap) return picture.handle;
        gdi::deleteObject(picture.handle);
    } catch (const Error&) {}
    return 0;
}

// A picture object of its own made from the bitmap the clipboard holds.
Ref<PictureObject> pictureFromClipboard() {
    auto held = gdi::bitmapOf(gdi::getClipboardData(gdi::kClipboardBitmap));
    if (!held) throw Error::runtime(gdi::kInvalidPictureError);
    auto copy = std::make_shared<gdi::Bitmap>(*held);
    // The copy is marked as selected in no context before it gets its own handle.
    copy->setSelectedIn(0);
    gdi::HBITMAP handle = gdi::addBitmap(std::move(copy));
    if (!handle) throw Error::runtime(err::kOutOfMemory);
    return PictureObject::make({handle, gdi::PictureType::Bitmap, held->width(), held->height(), 0});
}

void leaveEmptyText() {
    if (!gdi::openClipboard(0)) return;
    gdi::emptyClipboard();
    // Replacing the clipboard contents with empty text keeps the loaded bitmap from staying on it.
    gdi::setClipboardText("");
    gdi::closeClipboard();
}

}  // namespace

void mapBitmapColors(gdi::HBITMAP handle, ColorMapping mapping) {
    auto bitmap = gdi::bitmapOf(handle);
    // Handles that name no bitmap, and empty rule sets, leave everything untouched.
    if (!bitmap) return;
    const auto rules = rulesFor(*bitmap, mapping);
    if (rules.empty()) return;
    if (bitmap->bitCount() <= 8)
        mapColorTable(*bitmap, rules, mapping);
    else
        mapPixels(*bitmap, rules);
}

SystemColorLoad loadWithSystemColors(const std::string& file, ColorMapping mapping) {
    if (!gdi::openClipboard(0)) return {nullptr, "Could not open the clipboard."};
    try {
        gdi::emptyClipboard();
        const gdi::HBITMAP bitmap = loadBitmapFile(file);
        if (!bitmap) {
            gdi::closeClipboard();
            return {nullptr, "Could not read the bitmap file."};
        }
        mapBitmapColors(bitmap, mapping);
        // On success the clipboard holds the bitmap; on failure it is deleted here, and the
        // read-back below finds no bitmap and raises.
        if (!gdi::setClipboardData(gdi::kClipboardBitmap, bitmap)) gdi::deleteObject(bitmap);
        gdi::closeClipboard();
        Ref<PictureObject> picture = pictureFromClipboard();
        leaveEmptyText();
        return {picture, {}};
    } catch (const Error& e) {
        gdi::closeClipboard();
        return {nullptr, e.description()};
    }
}

}  // namespace zorbel::imaging
