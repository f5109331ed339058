/*
 * Implements the picture window. The constructor builds a hidden owned window whose message
 * callback forwards to handleMessage. loadPicture fills picture_ and resizes the window to it, and
 * paint fills the client area with the button-face colour before drawing the bitmap or icon at the
 * top-left corner. A click, Escape, the sleep timer and close all end in hide(), and callers poll
 * visible() to see the show end. The destructor drops the window before releasing the picture it
 * paints.
 */
#include "tools/show_picture_form.hpp"

#include <utility>

#include "frame/error.hpp"
#include "imaging/window_surfaces.hpp"
#include "platform/gdi/bitmaps.hpp"
#include "platform/gdi/blit.hpp"
#include "platform/gdi/brushes_palettes.hpp"
#include "platform/gdi/contexts.hpp"
#include "platform/gdi/sys_colors.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/screen.hpp"
#include "platform/window/timer.hpp"
#include "platform/window/window_state.hpp"

namespace zorbel::tools {

namespace {

// The only timer id this window sets; WM_TIMER compares wParam with it, so only this timer hides
// the window.
constexpr uintptr_t kSleepTimer = 1;
// Key code of Escape, compared with the wParam of WM_KEYDOWN.
constexpr intptr_t kEscape = 27;
// System colour index of button faces, used to clear the window before drawing.
constexpr int kButtonFace = 15;

// A context of its own with one bitmap selected; undoes both when it goes.
class SelectedPicture {
public:
    // The bitmap is selected only when the memory context exists; otherwise previous_ stays 0.
    explicit SelectedPicture(gdi::HBITMAP bitmap) : dc_(gdi::createCompatibleDC(0)) {
        if (dc_) previous_ = gdi::selectObject(dc_, bitmap);
    }
    ~SelectedPicture() {
        // Puts the context's earlier object back first, so the bitmap is no longer selected when
        // the context is deleted.
        if (previous_) gdi::selectObject(dc_, previous_);
        if (dc_) gdi::deleteDC(dc_);
    }
    SelectedPicture(const SelectedPicture&) = delete;
    SelectedPicture& operator=(const SelectedPicture&) = delete;
    // Answers 0 unless the select succeeded, so callers test it before blitting.
    gdi::HDC dc() const { return previous_ ? dc_ : 0; }

private:
    gdi::HDC dc_;
    gdi::HGDIOBJ previous_ = 0;
};

// Draws an icon the classic way: its mask clears the opaque pixels (AND), then its colour
// image is mixed in (XOR), so transparent pixels keep what is behind them.
void drawIcon(gdi::HDC target, gdi::HICON icon) {
    // If the icon's parts cannot be read, or it lacks a mask or colour image, nothing is drawn.
    auto parts = gdi::iconOf(icon);
    if (!parts || !parts->color || !parts->mask) return;
    // The order matters: the mask (AND) must come before the colour image (XOR), or transparent
    // pixels would not keep the background.
    for (const auto& [layer, rop] : {std::pair{parts->mask, gdi::rop::kSrcAnd}, {parts->color, gdi::rop::kSrcInvert}}) {
        // Each layer is copied and marked as selected in no context, so it can get its own handle
        // and go into the temporary context.
        auto copy = std::make_shared<gdi::Bitmap>(*layer);
        copy->setSelectedIn(0);
        const gdi::HBITMAP handle = gdi::addBitmap(std::move(copy));
        {
            // The inner scope deselects and frees the context before the handle is deleted below.
            SelectedPicture source(handle);
            if (source.dc()) gdi::bitBlt(target, 0, 0, parts->width(), parts->height(), source.dc(), 0, 0, rop);
        }
        gdi::deleteObject(handle);
    }
}

}  // namespace

// The window starts hidden at 0,0, kEmptySize square, with no parent. The callback captures this,
// and the form cannot be copied or moved.
ShowPictureForm::ShowPictureForm()
    : window_(window::WindowOptions{kClassName,
                                    "",
                                    {0, 0, kEmptySize, kEmptySize},
                                    window::kNoWindow,
                                    [this](window::WindowHandle, uint32_t message, intptr_t wParam, intptr_t lParam) {
                                        return handleMessage(message, wParam, lParam);
                                    }}) {}

ShowPictureForm::~ShowPictureForm() {
    window_.reset();
    gdi::releasePicture(picture_);
}

void ShowPictureForm::loadPicture(const std::string& file) {
    // On an Error, picture_ and the window size stay as they were.
    try {
        picture_ = gdi::loadPicture(file);
    } catch (const Error&) {
        return;  // the picture box stays empty
    }
    const window::WindowRect rect = window::windowRect(handle());
    // Keeps the top-left corner and takes the picture's size; a 320x200 picture gives a 320x200
    // window.
    window::moveWindow(handle(), {rect.x, rect.y, picture_.width, picture_.height});
}

void ShowPictureForm::centreOnScreen() {
    const window::ScreenInfo screen = window::screenInfo();
    const window::WindowRect rect = window::windowRect(handle());
    // With a 1920-wide screen and a 320-wide window, x = (1920-320)/2 = 800.
    window::moveWindow(handle(),
                       {(screen.width - rect.width) / 2, (screen.height - rect.height) / 2, rect.width, rect.height});
}

void ShowPictureForm::startTimer(int64_t milliseconds) {
    // Intervals above the timer's range raise overflow instead of reaching setTimer.
    if (milliseconds > window::kMaxTimerInterval) throw Error::runtime(err::kOverflow);
    window::setTimer(handle(), kSleepTimer, milliseconds);
}

bool ShowPictureForm::visible() const { return window::isWindowVisible(handle()); }

void ShowPictureForm::show() {
    // Does nothing once the window is gone, so late show() or hide() calls are harmless.
    if (window::isWindow(handle())) window::showWindow(handle(), true);
}

void ShowPictureForm::hide() {
    if (window::isWindow(handle())) window::showWindow(handle(), false);
}

intptr_t ShowPictureForm::handleMessage(uint32_t message, intptr_t wParam, intptr_t) {
    switch (message) {
        case window::WM_LBUTTONUP:
            if (allowCanceling_) hide();
            return 0;
        case window::WM_KEYDOWN:
            if (wParam == kEscape && allowCanceling_) hide();
            return 0;
        case window::WM_TIMER:
            // wParam is signed, so it is cast before the comparison with the unsigned id.
            if (static_cast<uintptr_t>(wParam) == kSleepTimer) hide();
            return 0;
        case window::WM_CLOSE:
            hide();  // the show unloads the window itself when it sees it hidden
            return 0;
        case window::WM_PAINT: paint(); return 0;
        default: return 0;
    }
}

void ShowPictureForm::paint() {
    imaging::connectWindowSurfaces();
    const gdi::HDC target = gdi::getDC(handle());
    // Without a context, nothing is painted.
    if (!target) return;
    const window::WindowRect rect = window::windowRect(handle());
    const gdi::HBRUSH face = gdi::createSolidBrush(gdi::getSysColor(kButtonFace));
    // Clears the whole window first, so any area the picture does not cover (or an empty box)
    // shows the button face.
    gdi::fillRect(target, {0, 0, rect.width, rect.height}, face);
    gdi::deleteObject(face);
    if (picture_.type == gdi::PictureType::Bitmap) {
        // Drawn at the picture's own size with no stretching.
        SelectedPicture source(picture_.handle);
        if (source.dc())
            gdi::bitBlt(target, 0, 0, picture_.width, picture_.height, source.dc(), 0, 0, gdi::rop::kSrcCopy);
    } else if (picture_.type == gdi::PictureType::Icon) {
        drawIcon(target, picture_.handle);
    }
    // Reached on every path after a successful getDC, so the context is always released.
    gdi::releaseDC(handle(), target);
}

}  // namespace zorbel::tools
