#pragma once
// FormBackground: paints the background of a host's window with an ImageTile, or with a back
// colour while the tile has no file. It hooks the window's paint message from Init to
// Destroy (or its own end); a window destroyed meanwhile simply drops the hook.

#include <memory>

#include "frame/object.hpp"
#include "imaging/image_tile.hpp"
#include "platform/window/window_handle.hpp"

namespace zorbel::imaging {

class FormBackgroundPaintHook;

class FormBackground final : public Dispatchable<FormBackground> {
public:
    static const ClassInfo& typeInfo();

    FormBackground();

    int32_t BackColor() const { return backColor_; }
    void setBackColor(int32_t color) { backColor_ = color; }
    Ref<ImageTile> Tile() const { return tile_; }
    void Refresh();
    // Reads the form's hwnd and BackColor late-bound; errors of those reads reach the caller.
    void Init(ObjectRef& frmThis);
    void Destroy();

    // What the window hook reads and calls for each paint message.
    int32_t MsgResponse() const { return msgResponse_; }
    void setMsgResponse(int32_t value) { msgResponse_ = value; }
    int32_t WindowProc(int32_t hwnd, int32_t iMsg, int32_t wParam, int32_t lParam);

protected:
    ~FormBackground() override;

private:
    void paint(window::WindowHandle target);

    window::WindowHandle window_ = window::kNoWindow;
    int32_t backColor_ = 0;
    Ref<ImageTile> tile_;
    int32_t msgResponse_ = 0;
    std::shared_ptr<FormBackgroundPaintHook> hook_;
};

}  // namespace zorbel::imaging
