/*
 * Loads a palette from text lines of three space-separated channel values and exposes it as the
 * scriptable cPalette. LoadFromFile reads the whole file, parses it with parsePaletteText and
 * replaces the entries. typeInfo registers the properties and the method scripts can call, and
 * ClosestIndex searches the entries by the sum of the channel differences.
 */
#include "imaging/palette_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::imaging {

namespace {

// Palette files are small; anything beyond this is refused as out of memory rather than
// read whole.
constexpr std::streamoff kMaxPaletteFileBytes = std::streamoff{256} << 20;

// Calls fn for each piece of text between separators (the text after the last one too).
template <class Fn>
void forEachPiece(std::string_view text, std::string_view separator, Fn fn) {
    // Empty text still gives one empty piece, and a trailing separator gives an empty last piece.
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            fn(text.substr(start));
            return;
        }
        fn(text.substr(start, end - start));
        start = end + separator.size();
    }
}

std::string readPaletteFile(const std::string& fileName) {
    // Opening at the end makes tellg return the file size.
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    // A failed open with no errno set is reported as a missing file.
    if (!in) throw fileError(errno == 0 ? ENOENT : errno);
    std::streamoff size = in.tellg();
    if (size < 0) throw Error::runtime(err::kDeviceIoError);
    if (size > kMaxPaletteFileBytes) throw Error::runtime(err::kOutOfMemory);
    std::string text(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(text.data(), size)) throw Error::runtime(err::kDeviceIoError);
    return text;
}

uint8_t toByte(std::string_view field) { return Variant(std::string(field)).toByte(); }

}  // namespace

std::vector<PaletteColor> parsePaletteText(std::string_view text) {
    std::vector<PaletteColor> colors;
    forEachPiece(text, "\r\n", [&](std::string_view line) {
        std::vector<std::string_view> fields;
        forEachPiece(line, " ", [&](std::string_view field) { fields.push_back(field); });
        // Lines split only on CR LF and fields only on single spaces, so a bare LF ending or a
        // doubled space changes the field count and drops the line.
        if (fields.size() != 3) return;
        colors.push_back(PaletteColor{toByte(fields[0]), toByte(fields[1]), toByte(fields[2])});
    });
    return colors;
}

const ClassInfo& cPalette::typeInfo() {
    static const ClassInfo info = ClassBuilder<cPalette>("cPalette", &zorbelIdentity("cPalette"))
                                      .property("ClosestIndex", &cPalette::ClosestIndex, {"Red", "Green", "Blue"})
                                      .property("Count", &cPalette::Count)
                                      .property("Red", &cPalette::Red, {"iIndex"})
                                      .property("Green", &cPalette::Green, {"iIndex"})
                                      .property("Blue", &cPalette::Blue, {"iIndex"})
                                      .method("LoadFromFile", &cPalette::LoadFromFile, {"sFileName"})
                                      .build();
    return info;
}

int32_t cPalette::ClosestIndex(int32_t Red, int32_t Green, int32_t Blue) const {
    int32_t best = 0;
    // 64 bits because the arguments can be any 32-bit value; an entry counts only below 765, so
    // far out-of-range channels, such as Red 10000, answer 0.
    int64_t bestDistance = 765;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const PaletteColor& c = entries_[i];
        // An exact match ends the scan; every earlier entry was farther, so it is also the
        // lowest-numbered nearest entry.
        if (c.red == Red && c.green == Green && c.blue == Blue) return static_cast<int32_t>(i + 1);
        int64_t d = std::llabs(int64_t{Red} - c.red) + std::llabs(int64_t{Blue} - c.blue) +
                    std::llabs(int64_t{Green} - c.green);
        if (d < bestDistance) best = static_cast<int32_t>(i + 1), bestDistance = d;
    }
    return best;
}

const PaletteColor& cPalette::entry(const Variant& index) const {
    int32_t i = index.toLong();
    if (i < 1 || i > Count()) throw Error::runtime(err::kSubscriptOutOfRange);
    return entries_[static_cast<size_t>(i - 1)];
}

bool cPalette::LoadFromFile(std::string sFileName) {
    // Clearing first leaves an empty palette when reading or parsing throws.
    entries_.clear();
    try {
        entries_ = parsePaletteText(readPaletteFile(sFileName));
    } catch (const Error& e) {
        entries_.clear();
        // The error keeps its number and description but takes the palette source.
        throw Error(e.number(), e.description(), kPaletteErrorSource);
    }
    return true;
}

}  // namespace zorbel::imaging
