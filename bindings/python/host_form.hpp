#pragma once
// HostForm: the form of a script host, for members of the library that take one (they reach
// it late-bound, through its `hwnd` and `BackColor`). Its window is a visible top-level window
// of the creating thread whose client area is exactly the requested size; it paints nothing
// itself and goes with the object.

#include <cstdint>

#include "frame/object.hpp"
#include "platform/window/owned_window.hpp"

namespace zorbel::python {

class HostForm final : public Dispatchable<HostForm> {
public:
    // The window class of host forms, so that scripts and tests can find them.
    static constexpr const char* kClassName = "ZorbelHostForm";
    // The classic default background: the system colour "button face".
    static constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000Fu);

    static const ClassInfo& typeInfo();

    // Raises error 5 for a negative size.
    HostForm(int32_t width, int32_t height);
    ~HostForm() override;

    int32_t hwnd() const { return static_cast<int32_t>(window_.get()); }
    int32_t BackColor() const { return backColor_; }
    void setBackColor(int32_t color) { backColor_ = color; }

private:
    window::OwnedWindow window_;
    int32_t backColor_ = kButtonFace;
};

}  // namespace zorbel::python
