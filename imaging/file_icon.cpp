/*
 * Holds one icon in the layout of an icon file: a header, one directory entry per image, and each
 * image's bytes starting with a bitmap header, all kept in data_ and reached by 1-based indexes
 * checked in indexOf. LoadIcon fills the model through readIconFile from a whole-file read capped
 * in size. SaveIcon serialises it with writeIconFile, replaces the target file in one step, and
 * turns failures into this class's errors. AddImage and RemoveImage change entries and images
 * together and move every image offset as the directory grows or shrinks. The palette calls copy
 * raw colour tables between an image and caller memory.
 */
#include "imaging/file_icon.hpp"

#include <cmath>
#include <cstring>
#include <fstream>

#include "frame/class_builder.hpp"
#include "imaging/icon_image.hpp"
#include "platform/os/atomic_replace.hpp"
#include "platform/os/file_failure.hpp"
#include "platform/os/whole_file.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::imaging {

namespace {

// Icon files hold a few images of at most 256 x 256 pixels; a file beyond this is no icon
// this class could hold.
constexpr uint64_t kMaxIconFileBytes = uint64_t{256} << 20;
// A directory entry stores width and height in one byte each, so 255 is the largest side AddImage
// accepts.
constexpr uint8_t kMaxSide = 255;

// What IsAnIconFile reads: the header and the largest directory it accepts.
constexpr size_t kIconProbeBytes = kIconHeaderBytes + 256 * kIconEntryBytes;

// The bit count and directory colour count an added image gets for a colour count.
struct AddedFormat {
    // Bits per pixel written into the new image's bitmap header and its directory entry.
    uint16_t bitCount;
    // The directory's colour-count byte cannot hold 256, so 8-bit and 24-bit images store 0 here.
    uint8_t colorCount;
};
// Only 2, 16 and 256 give a paletted format; 16, for example, gives 4 bits and a directory count
// of 16. Any other count, 0 and negatives included, gives a 24-bit image.
AddedFormat formatFor(int32_t colourCount) {
    switch (colourCount) {
    case 2: return {1, 2};
    case 16: return {4, 16};
    case 256: return {8, 0};
    default: return {24, 0};
    }
}

// The colour-table entries an added image gets room for: as many as the colour count asked,
// up to 256; none beyond that. A count other than 2, 16 or 256 makes a 24-bit image, which
// does not use its table, so the room is only spare bytes behind the mask; a negative count
// gets none, so that the image always holds its pixels and mask.
uint32_t colourTableEntries(int32_t colourCount) {
    // For example, 16 gives 16 entries (64 bytes), 1000 gives 0, and -5 gives 0.
    return colourCount >= 0 && colourCount <= 256 ? static_cast<uint32_t>(colourCount) : 0;
}

// Writes the value little-endian, so 0x01020304 becomes the bytes 04 03 02 01.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Builds a zero-filled image of the given total size with only a bitmap header filled in. The
// header height is twice the icon height because the colour rows and the mask rows are stacked in
// one bitmap. The pixels, the mask and the rest of the table stay 0.
IconImage blankImage(int32_t width, int32_t height, uint16_t bitCount, uint32_t bytes) {
    IconImage image(bytes, 0);
    put32(image.data(), kBitmapInfoBytes);
    put32(image.data() + 4, static_cast<uint32_t>(width));
    put32(image.data() + 8, static_cast<uint32_t>(2 * height));
    image[12] = 1;
    image[14] = static_cast<uint8_t>(bitCount);
    // Colour-table entry 0 stays all zero; the three colour bytes of entry 1 are set to 255.
    if (bitCount == 1) std::memset(image.data() + kBitmapInfoBytes + 4, 255, 3);  // entry 1 white
    return image;
}

// The errors of the atomic replacement that mean the writing itself fell short.
bool isWriteFailure(int32_t number) { return number == err::kDiskFull || number == err::kDeviceIoError; }

}  // namespace

// Every error made this way carries kFileIconErrorSource as its source.
Error fileIconError(int32_t number, std::string description) {
    return Error(number, std::move(description), kFileIconErrorSource);
}

// Built once on first call and returned by reference after that.
const EnumInfo& ecfiImageConstantsInfo() {
    static const EnumInfo info{"ECFIImageConstants", {{"ecfiImage", ecfiImage}, {"ecfiMask", ecfiMask}}};
    return info;
}

// Registers each member under its dispatch name with its parameter names. Optional parameters get
// their defaults here, for example DrawIconImage draws the image part at 0,0 with a plain source
// copy when only the handle and index are given.
const ClassInfo& FileIcon::typeInfo() {
    static const ClassInfo info =
        ClassBuilder<FileIcon>("FileIcon", &zorbelIdentity("FileIcon"))
            .property("IsAnIconFile", &FileIcon::IsAnIconFile, {"sFile"})
            .method("CloneTo", &FileIcon::CloneTo, {"cThis"})
            .property("Filename", &FileIcon::Filename)
            .property("ResourceID", &FileIcon::ResourceID)
            .property("IconPicture", &FileIcon::IconPicture, {"lHDC", "nIndex"})
            .property("IconHandle", &FileIcon::IconHandle, {"lHDC", "nIndex"})
            .property("ImageCount", &FileIcon::ImageCount)
            .property("ImageWidth", &FileIcon::ImageWidth, {"nIndex"})
            .property("ImageHeight", &FileIcon::ImageHeight, {"nIndex"})
            .property("ImageColourCount", &FileIcon::ImageColourCount, {"nIndex"})
            .property("ImageSize", &FileIcon::ImageSize, {"nIndex"})
            .method("RemoveImage", &FileIcon::RemoveImage, {"nIndex"})
            .method("AddImage", &FileIcon::AddImage, {"nWidth", "nHeight", "nColourCount"})
            .method("LoadIconFromEXE", &FileIcon::LoadIconFromEXE,
                    {"sFile", Param::opt("lpID", Variant::longValue(0)), Param::opt("lpName", Variant(""))},
                    "Loads an Icon from an Executable (EXE, DLL etc).")
            .method("LoadIcon", &FileIcon::LoadIcon, {"sFile"}, "Loads an icon from an icon file (.ico).")
            .method("GetPalette", &FileIcon::GetPalette, {"nIndex", "lPtrMem"})
            .method("SetPalette", &FileIcon::SetPalette, {"nIndex", "lPtrMem"})
            .method("SaveIcon", &FileIcon::SaveIcon, {Param::opt("sFileName", Variant(""))},
                    "Saves an icon to an icon file (.ico).")
            .method("DrawIconImage", &FileIcon::DrawIconImage,
                    {"lHDC", "nIndex", Param::opt("eType", Variant::longValue(ecfiImage)),
                     Param::opt("x", Variant::longValue(0)), Param::opt("y", Variant::longValue(0)),
                     Param::opt("lWidth", Variant::longValue(0)), Param::opt("lHeight", Variant::longValue(0)),
                     Param::opt("eRasterOp", Variant::longValue(static_cast<int32_t>(gdi::rop::kSrcCopy)))})
            .method("SetIconFromBitmap", &FileIcon::SetIconFromBitmap,
                    {"lHDC", "nIndex", Param::opt("x", Variant::longValue(0)), Param::opt("y", Variant::longValue(0)),
                     Param::opt("bSetMaskUsingTransparentColour", Variant::missing()),
                     Param::opt("lTransparentColour", Variant::longValue(-1)),
                     Param::opt("lMaskHDC", Variant::longValue(0))})
            .build();
    return info;
}

// Indexes run from 1 to the number of directory entries. Anything outside that range, 0 included,
// raises subscript out of range (9) before any vector is touched.
size_t FileIcon::indexOf(int32_t nIndex) const {
    if (nIndex < 1 || static_cast<size_t>(nIndex) > data_.entries.size())
        throw Error::runtime(err::kSubscriptOutOfRange, kFileIconErrorSource);
    return static_cast<size_t>(nIndex - 1);
}

// Forgets the resource ID and every image, but keeps the given name as Filename.
void FileIcon::clear(const std::string& filename) {
    filename_ = filename;
    resourceId_ = Variant();
    data_ = IconFileData{};
}

// Copies the state into this object. Each image is cut to its entry's bytesInRes: an image longer
// than its entry is cropped, and a shorter one is kept whole.
void FileIcon::adopt(const std::string& filename, const Variant& resourceId, const IconFileData& data) {
    filename_ = filename;
    resourceId_ = resourceId;
    data_.header = data.header;
    data_.entries = data.entries;
    data_.images.clear();
    for (size_t i = 0; i < data.images.size(); ++i) {
        const IconImage& source = data.images[i];
        const size_t keep = std::min<size_t>(source.size(), data.entries[i].bytesInRes);
        data_.images.emplace_back(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(keep));
    }
}

// Opens the file at its end to learn its size. It then reads no more than the header and the
// largest directory, and passes the full size along so the check can compare offsets against it.
// Any open, size or read failure answers false rather than raising.
Variant FileIcon::IsAnIconFile(std::string sFile) const {
    std::ifstream in(sFile, std::ios::binary | std::ios::ate);
    if (!in) return Variant(false);
    const std::streamoff size = in.tellg();
    if (size < 0) return Variant(false);
    std::vector<uint8_t> probe(static_cast<size_t>(std::min<std::streamoff>(size, kIconProbeBytes)));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(probe.data()), static_cast<std::streamsize>(probe.size())))
        return Variant(false);
    return Variant(looksLikeIconFile(probe, static_cast<uint64_t>(size)));
}

void FileIcon::CloneTo(Ref<FileIcon>& cThis) const {
    if (!cThis) throw Error::runtime(err::kObjectNotSet, kFileIconErrorSource);
    cThis->adopt(filename_, resourceId_, data_);
}

// Reads the bit depth from the image's own header, not from the directory. It saturates at 64
// bits, so 24 bits gives 16777216.
uint64_t FileIcon::colourCountOf(size_t index) const {
    std::optional<uint32_t> bits = storedBitsPerPixel(data_.images[index]);
    if (!bits) throw Error::runtime(err::kSubscriptOutOfRange, kFileIconErrorSource);
    return *bits >= 64 ? UINT64_MAX : uint64_t{1} << *bits;
}

int32_t FileIcon::ImageColourCount(int32_t nIndex) const {
    const uint64_t count = colourCountOf(indexOf(nIndex));
    // A 32-bit image counts 2^32 colours, which does not fit the result and so raises overflow.
    if (count > static_cast<uint64_t>(INT32_MAX)) throw Error::runtime(err::kOverflow, kFileIconErrorSource);
    return static_cast<int32_t>(count);
}

int32_t FileIcon::AddImage(int32_t nWidth, int32_t nHeight, int32_t nColourCount) {
    // Sizes are checked before anything changes, so a refused image leaves the icon as it was.
    if (nWidth < 0 || nWidth > kMaxSide || nHeight < 0 || nHeight > kMaxSide || data_.header.count == INT16_MAX)
        throw Error::runtime(err::kOverflow, kFileIconErrorSource);
    // Marks the data as an icon file, so an empty or cleared model gets a valid type when its
    // first image is added.
    data_.header.type = 1;
    for (size_t i = 0; i < data_.entries.size(); ++i) {
        const IconDirEntry& e = data_.entries[i];
        // A duplicate is the same width, height and colour count. A 24-bit image is found again
        // only when asked for 16777216 colours. Any other count makes a new 24-bit image each
        // time.
        if (e.width == nWidth && e.height == nHeight && colourCountOf(i) == static_cast<uint64_t>(nColourCount))
            throw fileIconError(icon_error::kAlreadyExists, "Icon already exists.");
    }
    const AddedFormat format = formatFor(nColourCount);
    const uint32_t tableEntries = colourTableEntries(nColourCount);
    // The image holds its header, the colour-table room, the colour rows and a 1-bit mask, each
    // row rounded by rowBytes.
    const uint64_t bytes = kBitmapInfoBytes + 4 * uint64_t{tableEntries} +
                           rowBytes(uint64_t(nWidth) * format.bitCount) * uint64_t(nHeight) +
                           rowBytes(uint64_t(nWidth)) * uint64_t(nHeight);
    IconDirEntry added;
    added.width = static_cast<uint8_t>(nWidth);
    added.height = static_cast<uint8_t>(nHeight);
    added.colorCount = format.colorCount;
    added.planes = 1;
    added.bitCount = format.bitCount;
    added.bytesInRes = static_cast<uint32_t>(bytes);
    added.imageOffset = kIconHeaderBytes + kIconEntryBytes;
    // Adding an entry grows the directory, so every existing image moves back by one entry. The
    // new image then follows the last one. For example, with one image at offset h+e and size s,
    // that image moves to h+2e and the new one starts at h+2e+s.
    if (!data_.entries.empty()) {
        for (IconDirEntry& e : data_.entries) e.imageOffset += kIconEntryBytes;
        added.imageOffset = data_.entries.back().imageOffset + data_.entries.back().bytesInRes;
    }
    data_.header.count = static_cast<int16_t>(data_.header.count + 1);
    data_.entries.push_back(added);
    data_.images.push_back(blankImage(nWidth, nHeight, format.bitCount, added.bytesInRes));
    return 0;
}

// One image or none is removed whatever the index, leaving an empty icon. An index past the end
// changes nothing and still returns 0; below 1 it raises 9.
int32_t FileIcon::RemoveImage(int32_t nIndex) {
    if (data_.entries.size() <= 1) {
        data_.entries.clear();
        data_.images.clear();
        data_.header.count = 0;
        return 0;
    }
    if (nIndex < 1) throw Error::runtime(err::kSubscriptOutOfRange, kFileIconErrorSource);
    if (static_cast<size_t>(nIndex) > data_.entries.size()) return 0;
    const size_t removed = static_cast<size_t>(nIndex - 1);
    const uint32_t removedBytes = data_.entries[removed].bytesInRes;
    // Images after the removed one move forward by its size, and then every image moves forward by
    // one directory entry.
    for (size_t i = removed + 1; i < data_.entries.size(); ++i) data_.entries[i].imageOffset -= removedBytes;
    data_.entries.erase(data_.entries.begin() + static_cast<std::ptrdiff_t>(removed));
    data_.images.erase(data_.images.begin() + static_cast<std::ptrdiff_t>(removed));
    data_.header.count = static_cast<int16_t>(data_.header.count - 1);
    for (IconDirEntry& e : data_.entries) e.imageOffset -= kIconEntryBytes;
    return 0;
}

bool FileIcon::LoadIcon(std::string sFile) {
    // Clearing first means any failure, even one where the file cannot be read, leaves an empty
    // icon named after sFile.
    clear(sFile);
    // Files larger than 256 MiB are not read at all.
    os::WholeFile file = os::readWholeFile(sFile, kMaxIconFileBytes);
    if (!file.read()) return false;
    switch (readIconFile(file.bytes, data_)) {
    case IconReadStatus::Read: return true;
    // The model is not cleared again here, so a header read from a non-icon file can remain;
    // SaveIcon refuses that state.
    case IconReadStatus::NotAnIcon: return false;
    case IconReadStatus::DirectoryCorrupt:
        // readIconFile may have filled part of the model, so it is emptied before the error is
        // raised.
        clear(sFile);
        throw fileIconError(icon_error::kLoadFailed, "Failed to load icon: Icon Directory Array is Corrupt.");
    case IconReadStatus::ImagesCorrupt:
        clear(sFile);
        throw fileIconError(icon_error::kLoadFailed, "Failed to load icon: Icon Images Array is Corrupt.");
    }
    return false;
}

bool FileIcon::SaveIcon(std::string sFileName) {
    if (filename_.empty() && sFileName.empty()) throw fileIconError(icon_error::kNoFilename, "No filename specified.");
    // A header read from a file that was no icon counts images that were never read.
    if (data_.header.count == 0 || data_.entries.empty())
        throw fileIconError(icon_error::kNoImagesOrCannotOpen, "Icon contains no images.");
    // The new name is kept even if the write below fails.
    if (!sFileName.empty()) filename_ = sFileName;
    const std::string content = writeIconFile(data_);
    try {
        os::replaceFile(filename_, content, os::ReplaceOptions{.errorSource = kFileIconErrorSource});
    } catch (const os::NotDurableError&) {
        throw;  // the new icon is in place but may not survive a power loss; the error says so
    } catch (const Error& e) {
        // A full disk or device error becomes a write failure; every other replacement error is
        // reported as unable to open.
        if (isWriteFailure(e.number()))
            throw fileIconError(icon_error::kWriteFailed, "General failure writing icon.");
        throw fileIconError(icon_error::kNoImagesOrCannotOpen, "Couldn't open file for writing.");
    }
    return true;
}

void FileIcon::GetPalette(int32_t nIndex, int64_t lPtrMem) const {
    const size_t i = indexOf(nIndex);
    // Images above 8 bits have no table, and the call then does nothing, even for a null address.
    if (data_.entries[i].bitCount > 8) return;
    // The table holds 2^bits entries of 4 bytes: 8 for 1-bit, 64 for 4-bit and 1024 for 8-bit. The
    // depth comes from the directory entry.
    const size_t bytes = 4u << data_.entries[i].bitCount;
    // The image must hold its bitmap header followed by the whole table before anything is copied.
    if (data_.images[i].size() < kBitmapInfoBytes + bytes) throw Error::runtime(err::kSubscriptOutOfRange, kFileIconErrorSource);
    if (lPtrMem == 0) throw Error::runtime(err::kInvalidCall, kFileIconErrorSource);
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(lPtrMem)), data_.images[i].data() + kBitmapInfoBytes, bytes);
}

void FileIcon::SetPalette(int32_t nIndex, int64_t lPtrMem) {
    const size_t i = indexOf(nIndex);
    if (data_.entries[i].bitCount > 8) return;
    // The table size is derived just as in GetPalette, and the caller's block must hold that many
    // bytes.
    const size_t bytes = 4u << data_.entries[i].bitCount;
    if (data_.images[i].size() < kBitmapInfoBytes + bytes) throw Error::runtime(err::kSubscriptOutOfRange, kFileIconErrorSource);
    if (lPtrMem == 0) throw Error::runtime(err::kInvalidCall, kFileIconErrorSource);
    std::memcpy(data_.images[i].data() + kBitmapInfoBytes, reinterpret_cast<const void*>(static_cast<uintptr_t>(lPtrMem)), bytes);
}

}  // namespace zorbel::imaging
