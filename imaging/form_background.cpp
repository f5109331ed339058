/*
 * Paints the background of a form's window. Init reads the form's hwnd and BackColor through
 * late-bound dispatch and attaches the shared paint hook to that window. The hook forwards each
 * paint message to WindowProc, which marks the message handled and paints in one of two ways: the
 * ImageTile tiles the client area when it has a file name, and otherwise the area is filled with
 * the translated back colour. Destroy detaches the hook, and both Init and the destructor call it
 * first, so at most one window is hooked at a time.
 */
#include "imaging/form_background.hpp"

#include "frame/class_builder.hpp"
#include "imaging/ole_color.hpp"
#include "imaging/window_surfaces.hpp"
#include "platform/gdi/blit.hpp"
#include "platform/gdi/brushes_palettes.hpp"
#include "platform/gdi/contexts.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/subclass.hpp"
#include "platform/window/window.hpp"
#include "platform/window/window_state.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::imaging {

// Hands the window's paint messages to the FormBackground that attached it; the owner
// detaches before it goes, so the pointer never dangles.
class FormBackgroundPaintHook final : public window::MessageHandler {
public:
    explicit FormBackgroundPaintHook(FormBackground& owner) : owner_(owner) {}
    // Reads MsgResponse on every call, so a value set by WindowProc or setMsgResponse takes effect
    // for the next message.
    window::MessageResponse response() override { return static_cast<window::MessageResponse>(owner_.MsgResponse()); }
    // The window handle and message arguments are narrowed to int32_t for WindowProc.
    intptr_t handleMessage(window::WindowHandle window, uint32_t message, intptr_t wParam, intptr_t lParam) override {
        return owner_.WindowProc(static_cast<int32_t>(window), static_cast<int32_t>(message),
                                 static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
    }

private:
    FormBackground& owner_;
};

namespace {

// A window context that puts its pixels back into the window when it goes.
class PaintContext {
public:
    // connectWindowSurfaces runs before every getDC this class makes.
    explicit PaintContext(window::WindowHandle window) : window_(window) {
        connectWindowSurfaces();
        dc_ = gdi::getDC(window);
    }
    // A failed getDC leaves dc_ at 0, and then nothing is released.
    ~PaintContext() {
        if (dc_) gdi::releaseDC(window_, dc_);
    }
    PaintContext(const PaintContext&) = delete;
    PaintContext& operator=(const PaintContext&) = delete;
    gdi::HDC dc() const { return dc_; }

private:
    window::WindowHandle window_;
    gdi::HDC dc_ = 0;
};

}  // namespace

const ClassInfo& FormBackground::typeInfo() {
    using T = FormBackground;
    // The static ClassInfo is built once, on the first call, and is shared by every instance after
    // that.
    static const ClassInfo info =
        ClassBuilder<T>("FormBackground", &zorbelIdentity("FormBackground"))
            .property("BackColor", &T::BackColor, &T::setBackColor, {},
                      "Gets/sets the back colour to draw in a form when no bitmap has been set to tile into the "
                      "backdrop.")
            .property("Tile", &T::Tile, {},
                      "Returns a reference to the bitmap tiling object used to draw the tiled bitmap into the "
                      "object.")
            .method("Refresh", &T::Refresh, {},
                    "Refreshes the bitmap background.  Call this if you change the background whilst the form is "
                    "visible.")
            .method("Init", &T::Init, {"frmThis"})
            .method("Destroy", &T::Destroy, {},
                    "Clears up any resources associated with applying a bitmap to a form.  Call this before your "
                    "application terminates.")
            .build();
    return info;
}

// The hook holds a reference back to this object; it sits in a shared_ptr so that an attached
// window can keep it.
FormBackground::FormBackground()
    : tile_(makeRef<ImageTile>()), hook_(std::make_shared<FormBackgroundPaintHook>(*this)) {}

// Destroy does not use the tile, so releasing the tile first does not affect the detach.
FormBackground::~FormBackground() {
    tile_ = nullptr;
    Destroy();
}

void FormBackground::Init(ObjectRef& frmThis) {
    // Any window that is already hooked is detached before the null check, so a failed Init leaves
    // nothing attached.
    Destroy();
    if (!frmThis) throw Error::runtime(err::kObjectNotSet);
    // The form's own window is painted: forms here hold their child forms in no separate
    // client window.
    Args none;
    const Variant hwnd = invokeDispatch(frmThis.get(), "hwnd", com::kGet, none);
    const Variant backColor = invokeDispatch(frmThis.get(), "BackColor", com::kGet, none);
    backColor_ = backColor.toLong();
    const auto window = static_cast<window::WindowHandle>(hwnd.toLong());
    // window_ is set only when the attach succeeds, so after a failed attach Destroy and Refresh
    // do nothing.
    if (window::attachMessageHandler(window, window::WM_PAINT, hook_)) window_ = window;
}

void FormBackground::Destroy() {
    // Calling Destroy again after a detach does nothing, because window_ is already kNoWindow.
    if (window_ == window::kNoWindow) return;
    window::detachMessageHandler(window_, window::WM_PAINT, hook_.get());
    window_ = window::kNoWindow;
}

void FormBackground::Refresh() {
    // Only invalidates the window; the repaint arrives later as a paint message through the hook.
    if (window_ != window::kNoWindow && window::isWindow(window_)) window::invalidateWindow(window_);
}

int32_t FormBackground::WindowProc(int32_t hwnd, int32_t iMsg, int32_t, int32_t) {
    // Any message other than paint is left alone and returns 0.
    if (iMsg != static_cast<int32_t>(window::WM_PAINT)) return 0;
    msgResponse_ = 1;
    paint(static_cast<window::WindowHandle>(hwnd));
    return 0;
}

// Paints through getDC on the whole window rectangle, starting at the origin, rather than through
// a begin/end paint pair.
void FormBackground::paint(window::WindowHandle target) {
    PaintContext context(target);
    if (!context.dc()) return;
    const window::WindowRect client = window::windowRect(target);
    int32_t dc = static_cast<int32_t>(context.dc());
    // The tile is used only when it exists and has a file name; otherwise the back colour is
    // painted.
    if (tile_ && !tile_->Filename().empty()) {
        tile_->TileArea(dc, 0, 0, client.width, client.height);
        return;
    }
    // backColor_ passes through translateOleColor before the brush is made; the brush is deleted
    // right after the fill.
    const gdi::HBRUSH brush = gdi::createSolidBrush(translateOleColor(backColor_));
    gdi::fillRect(context.dc(), gdi::Rect{0, 0, client.width, client.height}, brush);
    gdi::deleteObject(brush);
}

}  // namespace zorbel::imaging
