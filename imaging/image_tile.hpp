#pragma once
// ImageTile: one picture selected into a memory context, repeated over any rectangle of a
// target context from an offset inside the picture. Loading problems are shown as warning
// boxes ("Error: <message>, <number>") and leave the tile without a file; nothing is raised.

#include <string>

#include "frame/object.hpp"
#include "imaging/picture_object.hpp"
#include "platform/gdi/types.hpp"

namespace zorbel::imaging {

class ImageTile final : public Dispatchable<ImageTile> {
public:
    static const ClassInfo& typeInfo();

    int32_t PicturehDC() const { return static_cast<int32_t>(memoryDC_); }
    bool LoadTransparent() const { return loadTransparent_; }
    void setLoadTransparent(bool value) { loadTransparent_ = value; }
    bool MapSystemColors() const { return mapSystemColors_; }
    void setMapSystemColors(bool value) { mapSystemColors_ = value; }
    int32_t XOriginOffset() const { return xOffset_; }
    void setXOriginOffset(int32_t value) { xOffset_ = value; }
    int32_t YOriginOffset() const { return yOffset_; }
    void setYOriginOffset(int32_t value) { yOffset_ = value; }
    int32_t BitmapWidth() const { return bitmapWidth_; }
    int32_t BitmapHeight() const { return bitmapHeight_; }
    std::string Filename() const { return filename_; }
    void setFilename(std::string file);
    Ref<PictureObject> Picture() const { return picture_; }
    void setPicture(Ref<PictureObject>& picture);
    Ref<PictureObject> Palette() const { return picture_; }
    // Raises error 11 (division by zero) without a picture, 6 (overflow) when a position plus
    // its offset leaves the 32-bit range.
    void TileArea(int32_t& hDC, int32_t x, int32_t y, int32_t Width, int32_t Height);

protected:
    ~ImageTile() override;

private:
    bool loadFile(const std::string& file);
    bool selectPicture();
    void releasePicture();

    gdi::HDC memoryDC_ = 0;
    bool contextLive_ = false;
    gdi::HGDIOBJ previousBitmap_ = 0;
    gdi::HGDIOBJ previousPalette_ = 0;
    Ref<PictureObject> picture_;
    std::string filename_;
    int32_t xOffset_ = 0;
    int32_t yOffset_ = 0;
    int32_t bitmapWidth_ = 0;
    int32_t bitmapHeight_ = 0;
    bool mapSystemColors_ = false;
    bool loadTransparent_ = false;
};

}  // namespace zorbel::imaging
