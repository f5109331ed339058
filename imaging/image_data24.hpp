#pragma once
// ImageData24: an icon's pixels as two plain arrays (colours, and transparency flags), read
// from an icon handle and drawn back pixel by pixel onto a context or a window.
//
// Entry (row - 1) * Width + col (row and col from 1) holds the pixel in column col - 1 and
// row row - 1, counted from the icon's top-left corner.

#include <vector>

#include "frame/object.hpp"

namespace zorbel::imaging {

class ImageData24 final : public Dispatchable<ImageData24> {
public:
    static const ClassInfo& typeInfo();

    int32_t Width = 0;
    int32_t Height = 0;

    bool ReadHIcon(int32_t hIcon);
    bool ReadHIconCombined(int32_t hIcon);
    void DrawImageSimple(int32_t TargetDC, int32_t TLeft, int32_t TTop) const;
    void DrawImageSimpleToHwnd(int32_t TargethWnd, int32_t TLeft, int32_t TTop) const;

    // For the library's other classes: one entry by its 1-based number (error 9 outside).
    int32_t color(int32_t entry) const;
    void setColor(int32_t entry, int32_t value);
    int16_t mask(int32_t entry) const;
    void setMask(int32_t entry, int16_t value);
    bool hasMask() const { return hasMask_; }

    // The colour ReadHIconCombined puts behind the icon's transparent pixels.
    static constexpr int32_t kBackgroundColor = 0xFFFFFF;

private:
    void draw(int32_t dc, int32_t left, int32_t top, bool skipMasked) const;

    std::vector<int32_t> colors_;
    std::vector<int16_t> mask_;
    bool hasMask_ = false;
};

}  // namespace zorbel::imaging
