#pragma once
// MemoryCanvas: a memory context with one bitmap selected in it, both owned. The bitmap is
// deleted with the context unless it was taken out first.

#include "platform/gdi/types.hpp"

namespace zorbel::imaging {

class MemoryCanvas {
public:
    // A memory context compatible with `compatibleWith` (0: the screen) holding `bitmap`,
    // which the canvas owns from now on (also when the canvas could not be made).
    MemoryCanvas(gdi::HDC compatibleWith, gdi::HBITMAP bitmap);
    ~MemoryCanvas();
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    bool ok() const { return dc_ != 0 && selected_; }
    gdi::HDC dc() const { return dc_; }
    gdi::HBITMAP bitmap() const { return bitmap_; }
    // Deselects the bitmap and hands it to the caller.
    gdi::HBITMAP take();

private:
    void deselect();

    gdi::HDC dc_ = 0;
    gdi::HBITMAP bitmap_ = 0;
    gdi::HGDIOBJ previous_ = 0;
    bool selected_ = false;
};

}  // namespace zorbel::imaging
