#pragma once
// frmShowPicture: a window holding one picture and nothing else, for the centred picture show.
// A click or Escape hides it while canceling is allowed; its timer and the window manager's
// close hide it always. Hiding is how the show learns that it is over.

#include <cstdint>
#include <string>

#include "platform/gdi/picture.hpp"
#include "platform/window/owned_window.hpp"

namespace zorbel::tools {

class ShowPictureForm {
public:
    static constexpr const char* kClassName = "frmShowPicture";
    // An empty picture box keeps its design size, so a picture that cannot be read still
    // shows a window the user can close.
    static constexpr int32_t kEmptySize = 100;

    ShowPictureForm();  // hidden, on the calling thread
    ~ShowPictureForm();
    ShowPictureForm(const ShowPictureForm&) = delete;
    ShowPictureForm& operator=(const ShowPictureForm&) = delete;

    // Loads the picture and sizes the window to it; a picture that cannot be read leaves the
    // box empty.
    void loadPicture(const std::string& file);
    void centreOnScreen();
    void setAllowCanceling(bool allow) { allowCanceling_ = allow; }
    bool allowCanceling() const { return allowCanceling_; }
    // Hides the window after this many milliseconds; error 6 (overflow) beyond the timer's range.
    void startTimer(int64_t milliseconds);

    window::WindowHandle handle() const { return window_.get(); }
    // False also once the window is gone.
    bool visible() const;
    void show();
    void hide();

private:
    intptr_t handleMessage(uint32_t message, intptr_t wParam, intptr_t lParam);
    void paint();

    gdi::Picture picture_;
    bool allowCanceling_ = true;
    window::OwnedWindow window_;
};

}  // namespace zorbel::tools
