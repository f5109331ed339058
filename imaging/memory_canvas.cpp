/*
 * Selects the owned bitmap into a new memory context; teardown restores the previous object, then
 * deletes the context and any bitmap that take() left.
 */
#include "imaging/memory_canvas.hpp"

#include "platform/gdi/contexts.hpp"

namespace zorbel::imaging {

MemoryCanvas::MemoryCanvas(gdi::HDC compatibleWith, gdi::HBITMAP bitmap) : bitmap_(bitmap) {
    if (bitmap_ == 0) return;
    dc_ = gdi::createCompatibleDC(compatibleWith);
    if (dc_ == 0) return;
    previous_ = gdi::selectObject(dc_, bitmap_);
    // Zero means the selection failed, so ok() stays false and nothing is restored later.
    selected_ = previous_ != 0;
}

MemoryCanvas::~MemoryCanvas() {
    deselect();
    if (dc_) gdi::deleteDC(dc_);
    if (bitmap_) gdi::deleteObject(bitmap_);
}

void MemoryCanvas::deselect() {
    if (selected_) gdi::selectObject(dc_, previous_);
    selected_ = false;
}

gdi::HBITMAP MemoryCanvas::take() {
    deselect();
    gdi::HBITMAP bitmap = bitmap_;
    bitmap_ = 0;
    return bitmap;
}

}  // namespace zorbel::imaging
