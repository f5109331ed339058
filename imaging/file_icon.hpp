#pragma once
// FileIcon: one icon exactly as an icon file stores it (header, directory, image bytes),
// loaded from a .ico file or from the icon resources of an executable, inspected, edited,
// drawn, turned into icon handles and pictures, and written back as a .ico file.

#include <string>

#include "frame/object.hpp"
#include "imaging/icon_format.hpp"
#include "imaging/picture_object.hpp"

namespace zorbel::imaging {

inline constexpr const char* kFileIconErrorSource = "Zorbel.cFileIcon";

// ECFIImageConstants: which part of an image to draw.
enum ECFIImageConstants : int32_t { ecfiImage = 0, ecfiMask = 1 };
const EnumInfo& ecfiImageConstantsInfo();

namespace icon_error {
inline constexpr int32_t kAlreadyExists = kUserErrorBase + 0x419;
inline constexpr int32_t kLoadFailed = kUserErrorBase + 0x41A;
inline constexpr int32_t kNoFilename = kUserErrorBase + 0x41B;
inline constexpr int32_t kNoImagesOrCannotOpen = kUserErrorBase + 0x41C;
inline constexpr int32_t kWriteFailed = kUserErrorBase + 0x41D;
inline constexpr int32_t kCannotLoadLibrary = kUserErrorBase + 0x41E;
inline constexpr int32_t kCannotFindResource = kUserErrorBase + 0x41F;
inline constexpr int32_t kCannotLoadResource = kUserErrorBase + 0x420;
inline constexpr int32_t kBadResourceBits = kUserErrorBase + 0x421;
}  // namespace icon_error

class FileIcon final : public Dispatchable<FileIcon> {
public:
    static const ClassInfo& typeInfo();

    Variant IsAnIconFile(std::string sFile) const;
    void CloneTo(Ref<FileIcon>& cThis) const;
    std::string Filename() const { return filename_; }
    Variant ResourceID() const { return resourceId_; }
    Ref<PictureObject> IconPicture(int32_t lHDC, int32_t nIndex) const;
    int32_t IconHandle(int32_t lHDC, int32_t nIndex) const;
    int32_t ImageCount() const { return data_.header.count; }
    int32_t ImageWidth(int32_t nIndex) const { return entry(nIndex).width; }
    int32_t ImageHeight(int32_t nIndex) const { return entry(nIndex).height; }
    int32_t ImageColourCount(int32_t nIndex) const;
    int32_t ImageSize(int32_t nIndex) const { return static_cast<int32_t>(entry(nIndex).bytesInRes); }
    int32_t RemoveImage(int32_t nIndex);
    int32_t AddImage(int32_t nWidth, int32_t nHeight, int32_t nColourCount);
    bool LoadIconFromEXE(std::string sFile, int32_t lpID, std::string lpName);
    bool LoadIcon(std::string sFile);
    // lPtrMem is the address of the caller's block of 4 x 2^bits bytes.
    void GetPalette(int32_t nIndex, int64_t lPtrMem) const;
    void SetPalette(int32_t nIndex, int64_t lPtrMem);
    bool SaveIcon(std::string sFileName);
    void DrawIconImage(int32_t lHDC, int32_t nIndex, ECFIImageConstants eType, int32_t x, int32_t y, int32_t lWidth,
                       int32_t lHeight, int32_t eRasterOp) const;
    Variant SetIconFromBitmap(int32_t lHDC, int32_t nIndex, int32_t x, int32_t y,
                              Variant bSetMaskUsingTransparentColour, int32_t lTransparentColour, int32_t lMaskHDC);

    // The model, for the library's own code and tests.
    const IconFileData& data() const { return data_; }
    // Makes a copy of the given state this icon's own (CloneTo's receiving side).
    void adopt(const std::string& filename, const Variant& resourceId, const IconFileData& data);

private:
    size_t indexOf(int32_t nIndex) const;
    const IconDirEntry& entry(int32_t nIndex) const { return data_.entries[indexOf(nIndex)]; }
    void clear(const std::string& filename);
    uint64_t colourCountOf(size_t index) const;

    std::string filename_;
    Variant resourceId_;
    IconFileData data_;
};

// The error of this class with its source.
Error fileIconError(int32_t number, std::string description);

}  // namespace zorbel::imaging
