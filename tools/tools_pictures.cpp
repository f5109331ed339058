// ToolsC: the picture file helpers (PCX pictures, BMP header numbers, saving a bitmap as a
// BMP file) and the two members without effect.

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "imaging/image_data24.hpp"
#include "imaging/imaging_messages.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/brushes_palettes.hpp"
#include "platform/gdi/contexts.hpp"
#include "platform/os/atomic_replace.hpp"
#include "platform/system/file_ops.hpp"
#include "tools/bmp_file.hpp"
#include "tools/pcx_decoder.hpp"
#include "tools/tools_c.hpp"

namespace zorbel::tools {

namespace {

// Wraps a decoded bitmap in a picture object. For 8-bit bitmaps it builds a palette from the
// colour table, so the picture keeps its colours.
Ref<imaging::PictureObject> pictureOf(std::shared_ptr<gdi::Bitmap> bitmap) {
    gdi::Picture picture;
    picture.type = gdi::PictureType::Bitmap;
    picture.width = bitmap->width();
    picture.height = bitmap->height();
    if (bitmap->bitCount() == 8) {
        std::vector<gdi::PaletteEntry> entries;
        // Each table entry becomes a palette entry with a flags byte of 0.
        for (const gdi::RgbQuad& q : bitmap->colorTable()) entries.push_back({q.red, q.green, q.blue, 0});
        picture.palette = gdi::createPalette(entries);
    }
    // The bitmap is moved into the handle table only after its size and colour table have been
    // read.
    picture.handle = gdi::addBitmap(std::move(bitmap));
    return imaging::PictureObject::make(picture);
}

}  // namespace

void ToolsC::CaptureWindowContents() {}

Ref<imaging::PictureObject> ToolsC::LoadPicturePCX(std::string Filename) {
    // A missing file returns no picture and raises no error.
    if (!system::fileExists(Filename)) return nullptr;
    bool readFailed = false;
    PcxResult result = readPcxFile(Filename, readFailed);
    // Falls back to EIO when the read failed without setting errno.
    if (readFailed) throw fileError(errno != 0 ? errno : EIO);
    switch (result.status) {
    case PcxStatus::Decoded: return pictureOf(std::move(result.bitmap));
    // NoPalette is the only status that shows a message to the user.
    case PcxStatus::NoPalette:
        imaging::showMessage("The PCX that was passed didn't have a 256 colour palette! Can't read it!",
                             imaging::MessageIcon::Warning);
        return nullptr;
    case PcxStatus::Overrun: throw Error::runtime(err::kSubscriptOutOfRange);
    case PcxStatus::Unsupported:
    // Unsupported and truncated files return no picture without any message.
    case PcxStatus::Truncated: return nullptr;
    }
    // Reached only for a status value outside the enumeration.
    return nullptr;
}

void ToolsC::GetBitmapInfoMain(std::string File, int32_t& Width, int32_t& Height, int32_t& Depth) {
    std::ifstream in(File, std::ios::binary);
    // If opening fails with errno left at 0, it is reported as ENOENT.
    if (!in) throw fileError(errno == 0 ? ENOENT : errno);
    // A folder opens as a stream here but is no file to read: the file access error.
    std::error_code ignored;
    if (std::filesystem::is_directory(File, ignored)) throw fileError(EISDIR);
    // Zero-filled, so a short file leaves zeros in the bytes it did not supply.
    uint8_t start[kBmpHeadersBytes] = {};
    in.read(reinterpret_cast<char*>(start), sizeof start);
    std::optional<BmpHeaderNumbers> numbers = readBmpHeader(start);
    // If the header is not understood, the outputs are left unchanged.
    if (!numbers) return;
    Width = numbers->width;
    Height = numbers->height;
    Depth = numbers->bitCount;
}

bool ToolsC::SaveBitmapHandle(int32_t hBitmap, std::string Filename, Variant Width, Variant Height,
                              Variant DestroyHandle) {
    if (hBitmap == 0) return false;
    // A missing or empty argument means 0.
    const int32_t width = Width.isMissing() || Width.isEmpty() ? 0 : Width.toLong();
    const int32_t height = Height.isMissing() || Height.isEmpty() ? 0 : Height.toLong();
    const auto handle = static_cast<gdi::HBITMAP>(hBitmap);
    // Height counts only when a width is given: Width missing with Height 50 gives 0 and 0.
    std::optional<std::string> bmp = encodeBmp24(handle, width, width != 0 ? height : 0);
    // The answer is true whenever hBitmap is non-zero, whether or not a file was written.
    if (bmp) os::replaceFile(Filename, *bmp);
    // The handle is deleted only when DestroyHandle is given and true, even if encoding produced
    // nothing.
    if (!DestroyHandle.isMissing() && DestroyHandle.toBool()) gdi::deleteObject(handle);
    return true;
}

void ToolsC::WriteTrueColorIcon(std::string Filename, Ref<Collection>& Icons) {
    // The header and directory of an existing file are read and left alone; nothing is written.
    std::ifstream in(Filename, std::ios::binary);
    if (in) {
        uint8_t header[6] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
    }
    if (!Icons) throw Error::runtime(err::kObjectNotSet);
    // Items are numbered from 1.
    for (size_t i = 1; i <= Icons->items().count(); ++i) {
        const Variant& item = Icons->items().at(i);
        // Every item must be an ImageData24 object; the first one that is not raises a type
        // mismatch.
        if (!item.isObject() || !objectAs<imaging::ImageData24>(item)) throw Error::runtime(err::kTypeMismatch);
    }
}

}  // namespace zorbel::tools
