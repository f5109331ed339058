/*
 * Keeps one picture selected into a memory context and copies it in blocks onto a target context.
 * Setting Filename or Picture releases the old context, then loads or takes the picture.
 * selectPicture then creates a new context, records the bitmap's size and selects the bitmap and
 * palette, saving the objects they replaced. releasePicture puts those objects back before
 * deleting the context. TileArea turns the area and the origin offsets into blocks of columns and
 * rows and blits each pair; failures show a warning box instead of raising.
 */
#include "imaging/image_tile.hpp"

#include "frame/class_builder.hpp"
#include "imaging/imaging_messages.hpp"
#include "imaging/system_color_loader.hpp"
#include "imaging/tile_layout.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/blit.hpp"
#include "platform/gdi/contexts.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::imaging {

namespace {

// How the tile reports what went wrong: a warning box, nothing raised.
void warn(const std::string& message, int number) {
    // The message reads "Error: <text>, <number>". The numbers used are 0 for load failures, 1 for
    // context creation and 2 for bitmap selection.
    showMessage("Error: " + message + ", " + std::to_string(number), MessageIcon::Warning);
}

int32_t surfaceExtent(gdi::HDC hdc, bool horizontal) {
    auto surface = gdi::surfaceOf(hdc);
    // A context with no surface gives an extent of 0.
    if (!surface) return 0;
    return horizontal ? surface->width() : surface->height();
}

}  // namespace

const ClassInfo& ImageTile::typeInfo() {
    using T = ImageTile;
    static const ClassInfo info =
        ClassBuilder<T>("ImageTile", &zorbelIdentity("ImageTile"))
            .property("PicturehDC", &T::PicturehDC, {}, "Returns the hDC which contains the tiling picture.")
            .property("LoadTransparent", &T::LoadTransparent, &T::setLoadTransparent, {},
                      "Gets/sets whether the pixel at the top left corner of the picture to be drawn should be "
                      "transparent.")
            .property("MapSystemColors", &T::MapSystemColors, &T::setMapSystemColors, {},
                      "Gets/sets whether gray colours in the image should be mapped onto the button face colours.  "
                      "RGB colours (128,128,128), (192,192,192) and (223,223,223) will be mapped to the Dark "
                      "Shadow, Button Face and Light Shadow system colours respectively.")
            .property("XOriginOffset", &T::XOriginOffset, &T::setXOriginOffset, {},
                      "Gets/Sets the X offset from 0,0 in the source bitmap at which to start tiling.")
            .property("YOriginOffset", &T::YOriginOffset, &T::setYOriginOffset, {},
                      "Gets/Sets the Y offset from 0,0 in the source bitmap at which to start tiling.")
            .property("BitmapWidth", &T::BitmapWidth)
            .property("BitmapHeight", &T::BitmapHeight, {}, "Returns the height of the bitmap used for tiling.")
            .property("Filename", &T::Filename, &T::setFilename, {},
                      "Gets/sets the name of a file containing a picture to tile.")
            .property("Picture", &T::Picture, &T::setPicture, {},
                      "Gets/sets a reference to a picture object containing the picture to tile.")
            .property("Palette", &T::Palette, {},
                      "Returns a reference to a picture object which can set to the palette property of a form.  "
                      "Use with 256 colour systems to ensure correct display behaviour.")
            .method("TileArea", &T::TileArea, {"hDC", "x", "y", "Width", "Height"},
                    "Tile a particular area in a particular hDC.")
            .build();
    return info;
}

// The context is released before the picture reference is dropped, so the bitmap is deselected
// while picture_ still holds it.
ImageTile::~ImageTile() {
    releasePicture();
    picture_ = nullptr;
}

void ImageTile::setFilename(std::string file) {
    // Setting the current name again keeps the loaded picture and its context.
    if (file == filename_) return;
    releasePicture();
    // An empty picture object is made when none is held, so picture_ is set even if loading then
    // fails.
    if (!picture_) picture_ = PictureObject::make({});
    // The name is stored only when loading and selection both succeed. releasePicture has already
    // cleared it, so a failure leaves Filename empty.
    if (loadFile(file) && selectPicture()) filename_ = std::move(file);
}

bool ImageTile::loadFile(const std::string& file) {
    if (mapSystemColors_ || loadTransparent_) {
        // LoadTransparent takes precedence: with both flags set, the TopLeftTransparent mapping is
        // used. A failed load warns with number 0.
        const ColorMapping mapping = loadTransparent_ ? ColorMapping::TopLeftTransparent : ColorMapping::Map3DColors;
        SystemColorLoad loaded = loadWithSystemColors(file, mapping);
        if (!loaded.picture) {
            warn("Load Picture with MapSystemColors Failed: " + loaded.failure, 0);
            return false;
        }
        picture_ = loaded.picture;
        return true;
    }
    // A failed plain load arrives as an Error and becomes a warning; other exceptions pass
    // through.
    try {
        picture_ = PictureObject::make(gdi::loadPicture(file));
        return true;
    } catch (const Error& e) {
        warn("Load Picture Failed: " + e.description(), 0);
        return false;
    }
}

void ImageTile::setPicture(Ref<PictureObject>& picture) {
    // There is no check for the same picture: the context is rebuilt on every set, and
    // releasePicture clears the file name.
    releasePicture();
    picture_ = picture;
    selectPicture();
}

bool ImageTile::selectPicture() {
    // A new memory context is made for each picture. contextLive_ is set at once so that
    // releasePicture deletes the context if selection then fails.
    memoryDC_ = gdi::createCompatibleDC(0);
    if (!memoryDC_) {
        warn("Unable to create compatible DC", 1);
        return false;
    }
    contextLive_ = true;
    // Without a picture a default Picture is used, and its handle is the one described and
    // selected.
    const gdi::Picture picture = picture_ ? picture_->picture() : gdi::Picture{};
    gdi::BitmapDescription description;
    gdi::getBitmapDescription(picture.handle, description);
    bitmapWidth_ = description.width;
    bitmapHeight_ = description.height;
    // The returned handle is the object the context held before, and it is restored on release. A
    // value of 0 means the select failed.
    previousBitmap_ = gdi::selectObject(memoryDC_, picture.handle);
    if (!previousBitmap_) {
        releasePicture();
        warn("Unable to select bitmap into DC", 2);
        return false;
    }
    // A palette is selected only when the picture has one; 0 marks that there is nothing to
    // restore.
    previousPalette_ = picture.palette ? gdi::selectObject(memoryDC_, picture.palette) : 0;
    return true;
}

void ImageTile::releasePicture() {
    // The file name is cleared even when no context is live, which setFilename depends on when it
    // stores the new name.
    filename_.clear();
    if (!contextLive_) return;
    // The old bitmap and palette go back in before deletion, so the picture's objects are no
    // longer selected into any context.
    if (previousBitmap_) gdi::selectObject(memoryDC_, previousBitmap_);
    if (previousPalette_) gdi::selectObject(memoryDC_, previousPalette_);
    previousBitmap_ = previousPalette_ = 0;
    gdi::deleteDC(memoryDC_);
    contextLive_ = false;
}

void ImageTile::TileArea(int32_t& hDC, int32_t x, int32_t y, int32_t Width, int32_t Height) {
    // The first source column and row follow from the area's position and the origin offsets,
    // computed against the bitmap's width and height.
    const int32_t firstColumn = tileSourceStart(x, xOffset_, bitmapWidth_);
    const int32_t firstRow = tileSourceStart(y, yOffset_, bitmapHeight_);
    const auto target = static_cast<gdi::HDC>(hDC);
    // Each axis is cut into blocks that pair a target start, a source start and a length, bounded
    // by the target surface's extent.
    const auto columns = layTiles({x, Width, firstColumn, bitmapWidth_, surfaceExtent(target, true)});
    const auto rows = layTiles({y, Height, firstRow, bitmapHeight_, surfaceExtent(target, false)});
    // Every row block meets every column block, and each pair is one plain source copy from the
    // memory context.
    for (const TileBlock& row : rows) {
        for (const TileBlock& column : columns) {
            gdi::bitBlt(target, column.target, row.target, column.length, row.length, memoryDC_, column.source,
                        row.source, gdi::rop::kSrcCopy);
        }
    }
}

}  // namespace zorbel::imaging
